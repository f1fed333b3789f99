#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The native Linux builds, each started as itself, in this order:
// - the community installers' folders ~/.local/share/OldUnreal/UnrealTournament and
//   ~/.local/share/OldUnreal/UT2004;
// - their menu entries ~/.local/share/applications/OldUnreal-*.desktop, by file name,
//   whose Exec= program or Path= folder is an install elsewhere;
// - TeamSpeak 3's Linux client in ~/.local/share/TeamSpeak3-Client-linux_amd64,
//   ~/TeamSpeak3-Client-linux_amd64 and /opt/teamspeak3-client;
// - its Flatpak's exported launcher, the player's installation before the system's.
// Only these known places are looked at; nothing is searched for below them.
Finds findNativeGames(const Places &places);

} // namespace vorbix::games
