#pragma once

#include "common/games/game_finder.h"

// The sources of found games differ per system (game_sources_linux.cpp,
// game_sources_windows.cpp): each system's launchers keep records of their own.
namespace vorbix::games {

// What every source of this system found, in the order of the sources; a source that
// cannot be read now gives what last holds for it, and last is brought up to date.
Finds findsOfEverySource(const Places &places, LastFinds *last);

} // namespace vorbix::games
