/*
 * Finds no Steam games, whatever places it is given.
 */
#include "common/games/steam.h"

namespace vorbix::games {

Finds findSteamGames(const Places &) {
    return {};
}

} // namespace vorbix::games
