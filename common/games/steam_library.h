#pragma once

#include "common/games/found_game.h"

#include <QSet>
#include <QStringList>

namespace vorbix::games {

// How one Steam starts its games, and what the settings window says of it: the program and
// the words before "-applaunch <appid>".
struct SteamClient {
    Origin origin;
    QString program;
    QStringList words = {};
};

// A Steam root's libraries: the root itself, then those of its
// steamapps/libraryfolders.vdf in file order (today's blocks with a "path", or the old
// format's numbered paths). A library whose real path seen holds (reached before, through
// links or as the root listed again) is left out; seen gains the others.
QStringList librariesOfSteamRoot(const QString &root, QSet<QString> &seen);

// The installed apps (StateFlags bit 4) of one library, in ascending app id: each app's
// folder (steamapps/common/<installdir>, its letter case as on disk) as an OwnedFolder and,
// for a known game, its first executable that exists (native ones first, then the Windows
// ones) as a FoundGame, both started through client with "-applaunch <appid>".
void addSteamLibrary(Finds &finds, const SteamClient &client, const QString &library);

} // namespace vorbix::games
