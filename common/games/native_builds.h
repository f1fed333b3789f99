#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The native Linux builds: the community installers' Unreal folders and TeamSpeak 3.
Finds findNativeGames(const Places &places);

} // namespace vorbix::games
