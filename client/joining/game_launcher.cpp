#include "client/joining/game_launcher.h"

#include "client/settings/settings_store.h"
#include "common/games/game_start.h"

namespace vorbix {

ProcessLauncher playersLauncher() {
    return ProcessLauncher(settings::currentWineCommand,
                           games::ownerPlanner(games::Places::ofThisUser));
}

} // namespace vorbix
