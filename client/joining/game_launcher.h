#pragma once

#include "common/launcher.h"

namespace vorbix {

// The launcher of the player's games: data.dat's choice of Wine, and each game that a
// launcher on this computer owns (Steam, Lutris, Heroic, Bottles) started through it.
ProcessLauncher playersLauncher();

} // namespace vorbix
