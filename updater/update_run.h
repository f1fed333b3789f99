#pragma once

#include "common/download.h"
#include "common/signature.h"
#include "updater/startup_check.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace vorbix {

// The log's time stamp: the user's short date, a blank and the long time; the
// date alone at exactly midnight.
QString logTimeStamp(const QDateTime &when, const QLocale &locale = QLocale::system());

// The texts of the update log.
namespace update_log {
QString started(const QString &stamp);
QString downloading(const QString &name);
QString downloaded(const QString &name);
QString failedFile(const QString &name);
QString failed(const QString &stamp);
QString succeeded(const QString &stamp);
} // namespace update_log

// One update run: every listed file from the update folder into the app folder,
// each checked against the signed digests of the release before it replaces the
// file of its name. A failed file never stops the run, and never leaves a trace
// in the app folder.
class UpdateRun {
public:
    struct Setup {
        QString appFolder; // with its trailing separator
        QString updateFolderUrl;
        QString publicKey; // hex, as configured
    };
    using LogLine = std::function<void(const QString &line)>;
    using Clock = std::function<QDateTime()>;

    UpdateRun(Setup setup, LogLine log, DownloadProgress progress,
              Clock clock = &QDateTime::currentDateTime);

    // Logs the run, deletes list.inf whatever the outcome; true when every file came.
    bool run(const SlotNames &names);

private:
    bool install(const QString &name);
    bool installVerified(const QString &name, const signature::Digest &digest);
    // Fetched and checked once, on the first file that needs them.
    const std::optional<signature::Digests> &releaseDigests();
    std::optional<signature::Digests> fetchReleaseDigests();

    Setup setup_;
    LogLine log_;
    DownloadProgress progress_;
    Clock clock_;
    UrlDownloader downloader_;
    std::optional<std::optional<signature::Digests>> digests_;
};

} // namespace vorbix
