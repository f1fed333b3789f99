/*
 * Finds the games and libraries of native, Flatpak and Snap Steam. Both public functions walk the
 * same list from everyLibrary, which tries the fixed roots in order and tags each library with the
 * packaging of the root that reached it first. That tag picks the client that starts the library's
 * games.
 */
#include "common/games/steam.h"
#include "common/games/steam_library.h"

#include <QFileInfo>
#include <QSet>

namespace vorbix::games {

namespace {

enum class Packaging { Native, Flatpak, Snap };

// How the player starts each packaging of Steam, and what the settings window says of it.
const SteamClient &clientOf(Packaging packaging) {
    // The order must match Packaging, whose value is the index. Being static, the entries outlive
    // the call, so the returned reference stays valid.
    static const SteamClient clients[] = {
        {{QStringLiteral("Steam"), QStringLiteral("Steam")}, QStringLiteral("steam"), {}},
        {{QStringLiteral("Steam (Flatpak)"), QStringLiteral("Steam (Flatpak)")},
         QStringLiteral("flatpak"),
         {QStringLiteral("run"), QStringLiteral("com.valvesoftware.Steam")}},
        {{QStringLiteral("Steam (Snap)"), QStringLiteral("Steam (Snap)")},
         QStringLiteral("snap"),
         {QStringLiteral("run"), QStringLiteral("steam")}},
    };
    return clients[static_cast<int>(packaging)];
}

struct RootPlace {
    const char *inHome;
    Packaging packaging;
};

constexpr RootPlace rootPlaces[] = {
    {".local/share/Steam", Packaging::Native},
    {".steam/steam", Packaging::Native},
    {".steam/root", Packaging::Native},
    {".steam/debian-installation", Packaging::Native},
    {".var/app/com.valvesoftware.Steam/.local/share/Steam", Packaging::Flatpak},
    {".var/app/com.valvesoftware.Steam/data/Steam", Packaging::Flatpak},
    {"snap/steam/common/.local/share/Steam", Packaging::Snap},
};

struct Library {
    QString folder;
    Packaging packaging;
};

// Every library of every root once, in the order of the roots.
QList<Library> everyLibrary(const Places &places) {
    QList<Library> libraries;
    QSet<QString> seenRoots;
    // Shared by all roots, so a library listed by both a native and a Flatpak Steam is kept once,
    // with the earlier root's packaging.
    QSet<QString> seenLibraries;
    for (const RootPlace &place : rootPlaces) {
        const QString root = places.inHome(QString::fromLatin1(place.inHome));
        // The canonical path is empty for a missing root. If ~/.steam/steam links to
        // ~/.local/share/Steam, both give one real path and the second is skipped.
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (realRoot.isEmpty() || seenRoots.contains(realRoot))
            continue;
        seenRoots.insert(realRoot);
        for (const QString &library : librariesOfSteamRoot(root, seenLibraries))
            libraries << Library{library, place.packaging};
    }
    return libraries;
}

} // namespace

Finds findSteamGames(const Places &places) {
    Finds finds;
    for (const Library &library : everyLibrary(places))
        addSteamLibrary(finds, clientOf(library.packaging), library.folder);
    return finds;
}

QStringList findSteamLibraries(const Places &places) {
    QStringList folders;
    for (const Library &library : everyLibrary(places))
        folders << library.folder;
    return folders;
}

} // namespace vorbix::games
