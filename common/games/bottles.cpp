#include "common/games/bottles.h"

namespace vorbix::games {

Finds findBottlesGames(const Places &) {
    return {};
}

} // namespace vorbix::games
