#include "common/games/native_builds.h"

namespace vorbix::games {

Finds findNativeGames(const Places &) {
    return {};
}

} // namespace vorbix::games
