#include "common/games/case_on_disk.h"
#include "common/games/game_sources.h"
#include "common/games/installer_keys.h"
#include "common/games/steam.h"
#include "common/games/windows_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vorbix::games {

namespace {

using Hive = WindowsSoftwareKeys::Hive;
using View = WindowsSoftwareKeys::View;

// A full path as installers write it, from a drive ("C:\...") or a share ("\\server\...");
// anything else would be taken relative to our own folder.
bool isFullWindowsPath(const QString &path) {
    static const QRegularExpression full(QStringLiteral(R"(^([A-Za-z]:[\\/]|[\\/]{2}[^\\/]))"));
    return full.match(path).hasMatch();
}

std::optional<QString> existingFile(const QString &path) {
    if (!isFullWindowsPath(path))
        return std::nullopt;
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    return file.canonicalFilePath();
}

// The installers' keys of the whole machine, then the player's own, each in the 64-bit view
// first and then in the 32-bit one (WOW6432Node) that 32-bit installers write.
QList<FoundGame> registryGames() {
    const WindowsSoftwareKeys machine64(Hive::LocalMachine, View::Bits64);
    const WindowsSoftwareKeys machine32(Hive::LocalMachine, View::Bits32);
    const WindowsSoftwareKeys user64(Hive::CurrentUser, View::Bits64);
    const WindowsSoftwareKeys user32(Hive::CurrentUser, View::Bits32);
    const Origin origin{QStringLiteral("Registr Windows"), QStringLiteral("Windows registry")};
    return installedGames({&machine64, &machine32, &user64, &user32}, existingFile, origin,
                          Start{Start::Way::Native, {}, {}, {}, {}});
}

QString inCaseOnDisk(const QString &path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return pathInCaseOnDisk(real.isEmpty() ? QDir::fromNativeSeparators(path) : real);
}

// A field shows a path as Windows writes it: its backslashes, its letter case on disk; a
// folder's owner is found whatever the case of the player's path (game_plan_windows.cpp).
Finds asWindowsWritesThem(Finds finds) {
    for (FoundGame &game : finds.games)
        game.path = QDir::toNativeSeparators(inCaseOnDisk(game.path));
    for (OwnedFolder &folder : finds.folders)
        folder.folder = inCaseOnDisk(folder.folder);
    return finds;
}

} // namespace

// Steam, then the installers' keys.
Finds findsOfEverySource(const Places &places, LastFinds *) {
    Finds finds;
    finds.append(findSteamGames(places));
    finds.games << registryGames();
    return asWindowsWritesThem(finds);
}

} // namespace vorbix::games
