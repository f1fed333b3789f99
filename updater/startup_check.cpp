/*
 * Decides at start-up whether an update can run, returning at the first step that settles the
 * outcome. The fetched list goes to disk and is read back from there.
 */
#include "updater/startup_check.h"

#include "common/update_install.h"

#include <QUrl>

namespace vorbix {

StartupCheck checkPendingUpdate(const QString &appFolder, const QString &updateFolderUrl,
                                DownloadLimits pace) {
    // Comes before the state is read, so that the checks below see a folder no longer caught
    // halfway through an update.
    update_install::completeInterruptedUpdate(appFolder);
    StartupCheck check;
    if (!update_files::readUpdatePending(appFolder + update_files::StateFile))
        return check;

    const QString listPath = appFolder + update_files::ListFile;
    pace.maxBytes = update_files::ListMaxBytes;
    if (!UrlDownloader(pace).fetch(QUrl(updateFolderUrl + update_files::ListFile), listPath)) {
        check.outcome = StartupOutcome::ListUnreachable;
        return check;
    }

    const update_files::FileList list = update_files::readFileList(listPath);
    // Handed over even when the list then proves inconsistent; version stays empty in that case.
    check.names = list.names;
    if (!list.consistent()) {
        check.outcome = StartupOutcome::ListInconsistent;
        return check;
    }
    check.version = update_files::readVersionForUpdater(appFolder + update_files::VersionFile);
    check.outcome = StartupOutcome::Ready;
    return check;
}

} // namespace vorbix
