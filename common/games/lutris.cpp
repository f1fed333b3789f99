#include "common/games/lutris.h"

namespace vorbix::games {

Finds findLutrisGames(const Places &) {
    return {};
}

} // namespace vorbix::games
