#pragma once

#include "common/games/game_records.h"
#include "common/launcher.h"

namespace vorbix {

// The launcher of the player's games: data.dat's choice of Wine, and each file that a
// launcher on this computer owns (Steam, Lutris, Heroic, Bottles, a prefix's registry)
// started as records says it starts.
ProcessLauncher playersLauncher(games::GameRecords &records);

} // namespace vorbix
