#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The programs of every bottle that are known games (External_Programs of its
// bottle.yml), each with the bottle's runner and the bottle as prefix; every bottle is
// an owned folder. Bottles itself comes first, then its Flatpak, and within each the
// bottles by folder name and the programs in the file's order.
//
// A runner "sys-..." is the player's Wine, and so is one that is not installed.
Finds findBottlesGames(const Places &places);

} // namespace vorbix::games
