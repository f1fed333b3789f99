#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The programs of every bottle that are known games (External_Programs of its
// bottle.yml, found through placeholder.yml for a bottle kept elsewhere), wherever the
// file lies, each started as Bottles starts it: the bottle's runner, the bottle as
// prefix and the variables Bottles sets for it. Every bottle is an owned folder.
// Bottles itself comes first (below XDG_DATA_HOME), then its Flatpak, and within each
// the bottles by folder name and the programs in the file's order.
//
// A runner that is not here makes the start Unavailable, never the player's Wine.
Finds findBottlesGames(const Places &places);

} // namespace vorbix::games
