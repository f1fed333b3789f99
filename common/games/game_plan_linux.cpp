/*
 * Maps drive paths into the player's Wine prefix and chooses between a direct start, Wine and
 * Proton. The prefix that locateFile puts in LocatedFile is also a signal: planUnownedStart reads
 * an empty one as an ordinary Linux path, and then derives the prefix from the file itself.
 */
#include "common/games/platform_start.h"
#include "common/games/ways.h"
#include "common/launcher.h"
#include "common/windows_path.h"

namespace vorbix::games {

std::optional<LocatedFile> locateFile(const QString &path) {
    if (!isDrivePath(path))
        return LocatedFile{resolvedFile(path), QString()};
    const QString prefix = playersWinePrefix();
    const std::optional<QString> file = fileInPrefix(path, prefix);
    if (!file)
        return std::nullopt;
    return LocatedFile{*file, prefix};
}

// A Windows program nobody owns runs in the prefix that holds it, in the folder of its path
// as written (a path without one: our own folder).
LaunchPlan planUnownedStart(const QString &path, const LocatedFile &located,
                            const QStringList &parameters, const QString &playersWine) {
    if (!isWindowsProgram(located.file))
        return planNativeStart(located.file, parameters, workingFolderOf(path));
    const bool inPlayersPrefix = !located.winePrefix.isEmpty();
    const Start start{Start::Way::Wine,
                      {},
                      {},
                      inPlayersPrefix ? located.winePrefix : winePrefixOf(located.file),
                      {}};
    // A drive path such as C:\Games\a.exe names no Linux folder, so its working folder comes from
    // the file found in the prefix.
    return planWineStart(start, located.file, parameters, playersWine,
                         inPlayersPrefix ? folderOf(located.file) : workingFolderOf(path));
}

LaunchPlan planWineWay(const Start &start, const QString &file, const QStringList &parameters,
                       const QString &playersWine) {
    if (start.way == Start::Way::Wine)
        return planWineStart(start, file, parameters, playersWine, folderOf(file));
    // Proton and Umu both end here, and playersWine is not passed on.
    return planProtonStart(start, file, parameters);
}

} // namespace vorbix::games
