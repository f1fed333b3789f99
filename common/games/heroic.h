#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// Heroic's installed GOG games: Windows ones with the Wine or Proton build and prefix
// of their game settings, native ones as they are. Heroic itself comes first, then its
// Flatpak, and within each the installs in the order of gog_store/installed.json. An
// install is a known game when one of its executables lies in its install folder; the
// install folder and the prefix are owned folders.
//
// A Proton build runs "proton run <game>" in <winePrefix>/pfx with Steam's two compat
// variables set; a build whose program is gone leaves the player's Wine in that prefix.
Finds findHeroicGames(const Places &places);

} // namespace vorbix::games
