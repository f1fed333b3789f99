/*
 * Gathers the finds of the sources and answers which owner starts a given file. findGames drops
 * repeated executables and keeps the folders as found; forField and ownerOf then read that result.
 * Files are compared by canonical path, so links to one file count as the same.
 */
#include "common/games/game_finder.h"

#include "common/games/game_sources.h"

#include <QFileInfo>
#include <QSet>

namespace vorbix::games {

namespace {

// canonicalFilePath is empty for a file that does not exist; the absolute path still allows a
// comparison.
QString realPath(const QString &path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

// The added slash keeps /games/ut from holding /games/ut2004/ut.exe.
bool holds(const QString &folder, const QString &file) {
    return file.startsWith(folder + QLatin1Char('/'));
}

// The first of each executable stays; a second way to the same file is dropped.
QList<FoundGame> withoutRepeats(const QList<FoundGame> &games) {
    QList<FoundGame> kept;
    QSet<QString> seen;
    for (const FoundGame &game : games) {
        // The field is part of the key, so one executable may stay listed for two fields.
        const QString key = QString::number(game.field) + QLatin1Char(':') + realPath(game.path);
        if (!seen.contains(key)) {
            seen.insert(key);
            kept << game;
        }
    }
    return kept;
}

std::optional<Owner> innermostOwner(const QList<OwnedFolder> &folders, const QString &file) {
    const QString real = realPath(file);
    std::optional<Owner> owner;
    qsizetype ownerDepth = -1;
    for (const OwnedFolder &folder : folders) {
        const QString realFolder = realPath(folder.folder);
        // The path as written counts too, since a link inside the folder may lead out of it. The
        // longest real folder wins, /a/b over /a for /a/b/c.exe; at equal length the earlier one
        // stays.
        if ((holds(realFolder, real) || holds(folder.folder, file)) &&
            realFolder.size() > ownerDepth) {
            owner = Owner{folder.origin, folder.start};
            ownerDepth = realFolder.size();
        }
    }
    return owner;
}

std::optional<Owner> recordedGame(const QList<FoundGame> &games, const QString &file) {
    const QString real = realPath(file);
    for (const FoundGame &game : games)
        if (realPath(game.path) == real)
            return Owner{game.origin, game.start};
    return std::nullopt;
}

} // namespace

QList<FoundGame> FoundGames::forField(int n) const {
    QList<FoundGame> installs;
    for (const FoundGame &game : games)
        if (game.field == n)
            installs << game;
    return installs;
}

std::optional<Owner> FoundGames::ownerOf(const QString &file) const {
    // A game's own record goes before the folder that holds it.
    if (std::optional<Owner> recorded = recordedGame(games, file))
        return recorded;
    return innermostOwner(folders, file);
}

FoundGames findGames(const Places &places, LastFinds *last) {
    const Finds finds = findsOfEverySource(places, last);
    return {withoutRepeats(finds.games), finds.folders};
}

} // namespace vorbix::games
