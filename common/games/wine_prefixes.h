#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The games that Windows installers recorded in the registry of the player's Wine
// prefixes and of the launchers' prefixes (ownerPrefixes, each started as its owner
// starts it). A prefix is a folder with system.reg and drive_c; one reached twice
// through links counts once. Installs come in this order:
// - by prefix: WINEPREFIX, ~/.wine, ~/.PlayOnLinux/wineprefix/<name> by name, then
//   ownerPrefixes as given;
// - in a prefix: the installers' own keys, then GOG's, then the uninstall entries for
//   games not found yet, each first below Software and then below Software\Wow6432Node.
// A Call of Duty 2 whose version cannot be told fills neither of its fields. Paths are
// the executables' real paths (links resolved, letter case as on disk).
Finds findPrefixGames(const Places &places, const QList<OwnedFolder> &ownerPrefixes);

} // namespace vorbix::games
