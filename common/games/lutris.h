#pragma once

#include "common/games/found_game.h"

#include <optional>

namespace vorbix::games {

// Lutris's installed Wine games (runner "wine") and native builds (runner "linux"), each
// started as Lutris starts it: the Wine version its settings choose (a Wine build, a
// Proton build through umu-run, Lutris's default GE-Proton) in its prefix, or the native
// executable itself. Read from the games table of pga.db and the game's YAML, which wins
// where the two disagree, with its runner's and Lutris's own settings below it; Lutris
// itself comes first (in the XDG data and config folders), then its Flatpak, and within
// each the games in the order Lutris added them. Each Wine game's prefix and each game's
// directory are owned folders, whether or not its executable is a known game.
//
// Empty when a pga.db is there and cannot be read now (Lutris holds it while it writes).
std::optional<Finds> findLutrisGames(const Places &places);

} // namespace vorbix::games
