#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// Lutris's installed Wine games, with the Wine build and prefix of each.
Finds findLutrisGames(const Places &places);

} // namespace vorbix::games
