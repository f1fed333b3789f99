/*
 * Gives the launcher an owner lookup that keeps a reference to records, so records must outlive
 * it.
 */
#include "client/joining/game_launcher.h"

#include "client/settings/settings_store.h"

namespace vorbix {

ProcessLauncher playersLauncher(games::GameRecords &records) {
    return ProcessLauncher(settings::currentWineCommand,
                           [&records](const QString &file) { return records.ownerOf(file); });
}

} // namespace vorbix
