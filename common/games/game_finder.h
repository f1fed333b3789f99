#pragma once

#include "common/games/found_game.h"

#include <optional>

namespace vorbix::games {

// Everything found on this computer, in the fixed order of the sources: on Linux Steam, the
// native builds, Lutris, Heroic, Bottles, then the Wine prefixes; on Windows Steam, then the
// installers' registry keys. The same executable reached twice counts once, where it was
// found first.
struct FoundGames {
    QList<FoundGame> games;
    QList<OwnedFolder> folders;

    // The installs for path field n, the one to choose first.
    QList<FoundGame> forField(int n) const;
    // Who starts a file the player chose, as the records say: the source that recorded
    // this very file as a game (the first, as the settings show it), else the innermost
    // folder that a launcher owns (a Steam app's folder, a Lutris game's prefix, a bottle).
    std::optional<Owner> ownerOf(const QString &file) const;
};

// What a source gave when it was last read, for a source that cannot be read now (Lutris
// holding its database while it writes).
struct LastFinds {
    std::optional<Finds> lutris;
};

// Reads the launchers' records only; never crawls the home folder. Anything missing,
// unreadable or malformed gives nothing for that source; a source that cannot be read at
// this moment gives what last held, and last is brought up to date.
FoundGames findGames(const Places &places, LastFinds *last = nullptr);

} // namespace vorbix::games
