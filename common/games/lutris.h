#pragma once

#include "common/games/found_game.h"

#include <optional>

namespace vorbix::games {

// Lutris's installed Wine games (runner "wine"), with the Wine build and prefix of each,
// and its native builds (runner "linux"). Read from the games table of pga.db and each
// game's YAML, which wins where the two disagree; Lutris itself comes first, then its
// Flatpak, and within each the games in the order Lutris added them. Each Wine game's
// prefix is an owned folder, whether or not its executable is a known game.
//
// Empty when a pga.db is there and cannot be read now (Lutris holds it while it writes).
std::optional<Finds> findLutrisGames(const Places &places);

} // namespace vorbix::games
