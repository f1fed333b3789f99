#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The games that Windows installers recorded in the registry of the player's Wine
// prefixes (WINEPREFIX, ~/.wine, PlayOnLinux's) and of the launchers' prefixes
// (ownerPrefixes, each started as its owner starts it).
Finds findPrefixGames(const Places &places, const QList<OwnedFolder> &ownerPrefixes);

} // namespace vorbix::games
