#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// The games of every Steam library, started through Steam (steam_linux.cpp,
// steam_windows.cpp; the libraries and manifests are read in steam_library.cpp).
//
// On Windows the one root is the player's Steam, HKCU\Software\Valve\Steam's SteamPath,
// started as its SteamExe (else steam.exe in SteamPath) with "-applaunch <appid>".
//
// On Linux, native, Flatpak and Snap Steam: Steam roots are tried in a fixed order:
// ~/.local/share/Steam, ~/.steam/steam, ~/.steam/root, ~/.steam/debian-installation, the
// Flatpak's ~/.var/app/com.valvesoftware.Steam/.local/share/Steam and .../data/Steam, the Snap's
// ~/snap/steam/common/.local/share/Steam. Each root's libraries are the root itself, then
// those of its steamapps/libraryfolders.vdf in file order; a root or library reached again
// through links (same canonical path) counts once, where it was reached first. In each
// library the installed apps (StateFlags bit 4) come in ascending app id.
//
// Every installed app gives an OwnedFolder (steamapps/common/<installdir>, its letter case
// as on disk). A known game's app also gives a FoundGame: its first executable that exists,
// native ones first, then the Windows ones (on Linux run through Proton). Both start through
// the Steam that owns the library: "steam", "flatpak run com.valvesoftware.Steam" or
// "snap run steam" on Linux, with "-applaunch <appid>".
Finds findSteamGames(const Places &places);

// The folders of those libraries on Linux, in that order: other launchers take Proton builds
// from their steamapps/common.
QStringList findSteamLibraries(const Places &places);

} // namespace vorbix::games
