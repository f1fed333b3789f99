#pragma once

#include "common/download.h"
#include "common/update_files.h"

#include <QString>

#include <array>

namespace vorbix {

using SlotNames = std::array<QString, update_files::ListSlots>;

// What the updater's start-up check found, in the order it looks.
enum class StartupOutcome {
    NothingToUpdate,  // update.dat holds no pending update
    ListUnreachable,  // list.inf could not be fetched
    ListInconsistent, // list.inf fetched, but its marker is "false" (or missing)
    Ready,            // the list is held and the run may start
};

struct StartupCheck {
    StartupOutcome outcome = StartupOutcome::NothingToUpdate;
    SlotNames names; // the eighteen slots, "N/A" when vacant
    QString version; // ver of version.inf as the updater reads it, for Ready only
};

// First completes (or undoes) an update that was killed while it put files in place and
// removes what a killed run left staged. Then reads update.dat, fetches the file list into the app
// folder (replacing an earlier copy only when the fetch succeeds), reads it and the version to be
// installed. Touches the network only when an update is pending. The list is at most
// update_files::ListMaxBytes; pace gives the download's stall and rate limits.
StartupCheck checkPendingUpdate(const QString &appFolder, const QString &updateFolderUrl,
                                DownloadLimits pace = {});

} // namespace vorbix
