#include "common/games/bottles.h"
#include "common/games/game_sources.h"
#include "common/games/heroic.h"
#include "common/games/lutris.h"
#include "common/games/native_builds.h"
#include "common/games/steam.h"
#include "common/games/wine_prefixes.h"

namespace vorbix::games {

namespace {

// Lutris gives nothing while its database is held: what it gave last stands in.
Finds lutrisFinds(const Places &places, LastFinds *last) {
    std::optional<Finds> now = findLutrisGames(places);
    if (!last)
        return now.value_or(Finds{});
    if (now)
        last->lutris = now;
    return last->lutris.value_or(Finds{});
}

QList<OwnedFolder> prefixesOf(const QList<OwnedFolder> &folders) {
    QList<OwnedFolder> prefixes;
    for (const OwnedFolder &folder : folders)
        if (folder.winePrefix)
            prefixes << folder;
    return prefixes;
}

} // namespace

// Steam, the native builds, Lutris, Heroic, Bottles, then the registries of the Wine
// prefixes, the launchers' own among them.
Finds findsOfEverySource(const Places &places, LastFinds *last) {
    Finds finds;
    finds.append(findSteamGames(places));
    finds.append(findNativeGames(places));
    finds.append(lutrisFinds(places, last));
    finds.append(findHeroicGames(places));
    finds.append(findBottlesGames(places));
    finds.append(findPrefixGames(places, prefixesOf(finds.folders)));
    return finds;
}

} // namespace vorbix::games
