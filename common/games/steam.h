#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The games of every Steam library (native, Flatpak and Snap Steam), started through Steam.
Finds findSteamGames(const Places &places);

} // namespace vorbix::games
