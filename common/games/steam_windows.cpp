/*
 * Finds the games of the current user's Steam, whose place comes from the registry and not from
 * the given places. usersSteam gives the root and the program; the root leads to the libraries,
 * and each library adds its games to one Finds.
 */
#include "common/games/case_on_disk.h"
#include "common/games/steam.h"
#include "common/games/steam_library.h"
#include "common/games/windows_registry.h"

#include <QDir>
#include <QSet>

namespace vorbix::games {

namespace {

const QString SteamKey = QStringLiteral("Valve\\Steam");

// Steam writes where it is for the user who runs it: SteamPath, and SteamExe for its program
// (both with forward slashes, in lower case).
struct SteamInstall {
    QString root;
    QString program;
};

std::optional<SteamInstall> usersSteam() {
    const WindowsSoftwareKeys user(WindowsSoftwareKeys::Hive::CurrentUser,
                                   WindowsSoftwareKeys::View::Bits64);
    // A missing value and an empty one are treated alike: without an absolute SteamPath there is
    // no Steam to search.
    const QString root = user.text(SteamKey, QStringLiteral("SteamPath")).value_or(QString());
    if (root.isEmpty() || !QDir::isAbsolutePath(root))
        return std::nullopt;
    const QString exe = user.text(SteamKey, QStringLiteral("SteamExe")).value_or(QString());
    // SteamExe is optional: with SteamPath c:/steam and no absolute SteamExe, the program is
    // c:/steam/steam.exe.
    const QString program = QDir::isAbsolutePath(exe) ? exe : root + QStringLiteral("/steam.exe");
    return SteamInstall{pathInCaseOnDisk(QDir::cleanPath(root)),
                        pathInCaseOnDisk(QDir::cleanPath(program))};
}

} // namespace

Finds findSteamGames(const Places &) {
    Finds finds;
    const std::optional<SteamInstall> steam = usersSteam();
    if (!steam)
        return finds;
    const SteamClient client{{QStringLiteral("Steam"), QStringLiteral("Steam")}, steam->program};
    QSet<QString> seen;
    for (const QString &library : librariesOfSteamRoot(steam->root, seen))
        addSteamLibrary(finds, client, library);
    return finds;
}

} // namespace vorbix::games
