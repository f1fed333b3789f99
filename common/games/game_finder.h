#pragma once

#include "common/games/found_game.h"

#include <optional>

namespace vorbix::games {

// Everything found on this computer, in the fixed order of the sources: Steam, the
// native builds, Lutris, Heroic, Bottles, then the Wine prefixes. The same
// executable reached twice counts once, where it was found first.
struct FoundGames {
    QList<FoundGame> games;
    QList<OwnedFolder> folders;

    // The installs for path field n, the one to choose first.
    QList<FoundGame> forField(int n) const;
    // The owner of a file the player chose: the innermost owned folder that holds it.
    std::optional<OwnedFolder> ownerOf(const QString &file) const;
};

// Reads the launchers' records only; never crawls the home folder. Anything missing,
// unreadable or malformed gives nothing for that source.
FoundGames findGames(const Places &places);

// The owner of file among the folders that the launchers own (Steam, Lutris, Heroic,
// Bottles), without reading any prefix's registry: what a join needs.
std::optional<OwnedFolder> findOwnerOf(const QString &file, const Places &places);

} // namespace vorbix::games
