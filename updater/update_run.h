#pragma once

#include "common/download.h"
#include "common/release_manifest.h"
#include "common/update_install.h"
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

// One update run: every listed file from the update folder into the app folder, all or
// nothing. The release's signed manifest is fetched first and must fit what the app
// folder holds (version.inf when there is one, the serial installed so far) and
// list.inf. Each file then waits in the staging area until it has the manifest's size
// and digest; a failed file never stops the downloads, but only when every file came
// are they put in place (common/update_install.h). Otherwise the app folder stays as it
// was and nothing staged is left. A list without any name is a run with nothing to do.
class UpdateRun {
public:
    struct Setup {
        QString appFolder; // with its trailing separator
        QString updateFolderUrl;
        QString publicKey; // hex, as configured
        // Stall and pace of every download; the byte limits are the run's own.
        DownloadLimits pace = {};
        // Told each moment of the run that a test may stop it at.
        update_install::PhaseHook reached = {};
    };
    using LogLine = std::function<void(const QString &line)>;
    using Clock = std::function<QDateTime()>;

    UpdateRun(Setup setup, LogLine log, DownloadProgress progress,
              Clock clock = &QDateTime::currentDateTime);

    // Logs the run, deletes list.inf whatever the outcome; true when every file came.
    bool run(const SlotNames &names);

private:
    // The manifest when it is signed with the trusted key and fits this release.
    std::optional<release_manifest::Manifest> acceptRelease(const SlotNames &names);
    bool installRelease(const SlotNames &names);
    void reached(update_install::Phase phase) const;
    std::optional<release_manifest::Manifest> fetchSignedManifest();
    bool stage(update_install::Staging &staging, const release_manifest::FileEntry &file, int slot);
    std::optional<QByteArray> fetchSmall(const QString &name, qint64 maxBytes) const;

    Setup setup_;
    LogLine log_;
    DownloadProgress progress_;
    Clock clock_;
};

} // namespace vorbix
