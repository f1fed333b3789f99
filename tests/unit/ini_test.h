#pragma once

// What the private-profile tests of both systems share: a temporary folder to write in,
// and the bytes of its files as they are.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vorbix::ini_test {

inline void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline std::optional<QByteArray> readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Makes a readable rendering of bytes for failure messages: line breaks stay visible.
inline std::string shown(const QByteArray &bytes) {
    QByteArray text = bytes;
    text.replace("\r", "\\r").replace("\n", "\\n\n");
    return text.toStdString();
}

class IniTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString pathOf(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

struct FailureCase {
    const char *label;
    // Prepares the place; returns the path to write to.
    QString (*prepare)(const QString &folder);
};

class IniWriteFailure : public IniTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override {
        // Let the temporary folder clean itself up.
        QFile::setPermissions(dir.filePath("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

} // namespace vorbix::ini_test
