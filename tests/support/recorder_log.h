#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <vector>

namespace vorbix::testing {

// What one run of vorbix_recorder was given.
struct RecorderRecord {
    QString program; // argv[0]
    QStringList args;
    QString cwd;
    QString winePrefix;               // its WINEPREFIX, empty when unset
    QMap<QString, QString> variables; // the launchers' variables that were set (recorder.cpp)
    QMap<int, QString> descriptors;   // those it was started with, and what each names
};

// The file that vorbix_recorder appends its records to. Construct it, call
// exportToEnvironment() so that every program started afterwards (detached ones
// included) writes there, start things, then wait for their records.
class RecorderLog {
public:
    static constexpr char EnvironmentVariable[] = "VORBIX_RECORDER_LOG";

    explicit RecorderLog(QString path);

    const QString &path() const { return path_; }
    void exportToEnvironment() const;

    // The complete records so far, in the order they were written.
    std::vector<RecorderRecord> records() const;

    // Waits until at least count records exist, at most timeoutMs, polling while
    // the event loop runs (when there is one). Returns the records it found.
    std::vector<RecorderRecord> waitFor(std::size_t count, int timeoutMs = 10000) const;

private:
    QString path_;
};

#ifdef VORBIX_RECORDER
// Copies the recorder to path, ready to run: a stand-in for a game or a launcher.
inline void installRecorder(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORBIX_RECORDER), path)) << path.toStdString();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther));
}
#endif

} // namespace vorbix::testing
