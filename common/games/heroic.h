#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// Heroic's installed GOG games, with their Wine or Proton build and prefix.
Finds findHeroicGames(const Places &places);

} // namespace vorbix::games
