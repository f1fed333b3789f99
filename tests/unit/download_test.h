#pragma once

// What the download tests of both systems share: a site that serves a payload, and an
// app folder of their own to download into.

#include "common/app_folder.h"
#include "tests/support/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>

namespace vorbix::download_test {

using test::TestHttpServer;

inline QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(static_cast<quint32>(size));
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

inline QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &test) const {
        return test.param.name;
    }
};

inline const QByteArray OldContent = "old copy\r\n";
inline const QByteArray Payload = randomBytes(3 * 1024 * 1024 + 17);

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        vorbix::AppFolder::set(folder.path());
        site.serveBytes("/file.bin", Payload);
    }

    QString target(const QString &name = "target.bin") const { return folder.filePath(name); }
    QStringList entries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir folder;
    TestHttpServer site;
};

} // namespace vorbix::download_test
