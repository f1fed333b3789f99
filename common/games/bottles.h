#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The programs of every bottle, with the bottle's runner and prefix.
Finds findBottlesGames(const Places &places);

} // namespace vorbix::games
