#include "common/games/game_finder.h"

#include "common/games/bottles.h"
#include "common/games/heroic.h"
#include "common/games/lutris.h"
#include "common/games/native_builds.h"
#include "common/games/steam.h"
#include "common/games/wine_prefixes.h"

#include <QFileInfo>
#include <QSet>

namespace vorbix::games {

namespace {

QString realPath(const QString &path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

bool holds(const QString &folder, const QString &file) {
    return file.startsWith(folder + QLatin1Char('/'));
}

QList<OwnedFolder> prefixesOf(const QList<OwnedFolder> &folders) {
    QList<OwnedFolder> prefixes;
    for (const OwnedFolder &folder : folders)
        if (folder.winePrefix)
            prefixes << folder;
    return prefixes;
}

// The first of each executable stays; a second way to the same file is dropped.
QList<FoundGame> withoutRepeats(const QList<FoundGame> &games) {
    QList<FoundGame> kept;
    QSet<QString> seen;
    for (const FoundGame &game : games) {
        const QString key = QString::number(game.field) + QLatin1Char(':') + realPath(game.path);
        if (!seen.contains(key)) {
            seen.insert(key);
            kept << game;
        }
    }
    return kept;
}

std::optional<OwnedFolder> innermostOwner(const QList<OwnedFolder> &folders, const QString &file) {
    const QString real = realPath(file);
    std::optional<OwnedFolder> owner;
    qsizetype ownerDepth = -1;
    for (const OwnedFolder &folder : folders) {
        const QString realFolder = realPath(folder.folder);
        if ((holds(realFolder, real) || holds(folder.folder, file)) &&
            realFolder.size() > ownerDepth) {
            owner = folder;
            ownerDepth = realFolder.size();
        }
    }
    return owner;
}

// Everything but the prefixes' registries, in the order of the sources.
Finds launcherFinds(const Places &places) {
    Finds finds;
    finds.append(findSteamGames(places));
    finds.append(findNativeGames(places));
    finds.append(findLutrisGames(places));
    finds.append(findHeroicGames(places));
    finds.append(findBottlesGames(places));
    return finds;
}

} // namespace

QList<FoundGame> FoundGames::forField(int n) const {
    QList<FoundGame> installs;
    for (const FoundGame &game : games)
        if (game.field == n)
            installs << game;
    return installs;
}

std::optional<OwnedFolder> FoundGames::ownerOf(const QString &file) const {
    return innermostOwner(folders, file);
}

FoundGames findGames(const Places &places) {
    Finds finds = launcherFinds(places);
    finds.append(findPrefixGames(places, prefixesOf(finds.folders)));
    return {withoutRepeats(finds.games), finds.folders};
}

std::optional<OwnedFolder> findOwnerOf(const QString &file, const Places &places) {
    return innermostOwner(launcherFinds(places).folders, file);
}

} // namespace vorbix::games
