#include "common/games/heroic.h"

namespace vorbix::games {

Finds findHeroicGames(const Places &) {
    return {};
}

} // namespace vorbix::games
