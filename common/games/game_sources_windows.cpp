#include "common/games/game_sources.h"

namespace vorbix::games {

// No record of this system is read yet: every path field keeps what the player chose.
Finds findsOfEverySource(const Places &, LastFinds *) {
    return {};
}

} // namespace vorbix::games
