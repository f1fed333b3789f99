#include "common/games/game_plan.h"

#include "common/games/ways.h"
#include "common/launcher.h"
#include "common/windows_path.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix::games {

namespace {

QString folderOf(const QString &file) {
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

// A bare name is looked for in our own folder first, then in PATH, as a shell would.
QString resolveFile(const QString &path) {
    const QFileInfo given(path);
    if (!workingFolderOf(path).isEmpty() || given.exists())
        return given.absoluteFilePath();
    const QString found = QStandardPaths::findExecutable(path);
    return found.isEmpty() ? given.absoluteFilePath() : found;
}

// Where a path lies; a drive path names a file inside the player's Wine prefix, which the
// game then runs in.
struct LocatedFile {
    QString file;
    QString winePrefix;
};

std::optional<LocatedFile> locate(const QString &path) {
    if (!isDrivePath(path))
        return LocatedFile{resolveFile(path), QString()};
    const QString prefix = playersWinePrefix();
    const std::optional<QString> file = fileInPrefix(path, prefix);
    if (!file)
        return std::nullopt;
    return LocatedFile{*file, prefix};
}

// A Windows program nobody owns runs in the prefix that holds it, in the folder of its path
// as written (a path without one: our own folder).
LaunchPlan unownedWindowsStart(const QString &path, const LocatedFile &located,
                               const QStringList &parameters, const QString &playersWine) {
    const bool inPlayersPrefix = !located.winePrefix.isEmpty();
    const Start start{Start::Way::Wine,
                      {},
                      {},
                      inPlayersPrefix ? located.winePrefix : winePrefixOf(located.file),
                      {}};
    return planWineStart(start, located.file, parameters, playersWine,
                         inPlayersPrefix ? folderOf(located.file) : workingFolderOf(path));
}

} // namespace

LaunchPlan planOwnedStart(const Start &start, const QString &file, const QStringList &parameters,
                          const QString &playersWine) {
    switch (start.way) {
    case Start::Way::Native: {
        LaunchPlan plan = planNativeStart(file, parameters, folderOf(file));
        if (plan.outcome == LaunchOutcome::Started)
            plan.environment = start.environment;
        return plan;
    }
    case Start::Way::Wine:
        return planWineStart(start, file, parameters, playersWine, folderOf(file));
    case Start::Way::Proton:
    case Start::Way::Umu:
        return planProtonStart(start, file, parameters);
    case Start::Way::Steam:
        return planSteamStart(start, file, parameters);
    case Start::Way::Unavailable:
        break;
    }
    return LaunchPlan::refused(LaunchOutcome::OwnersWineMissing, start.missing);
}

LaunchPlan planLaunch(const QString &path, const QString &parameters, const QString &playersWine,
                      const OwnerLookup &owners) {
    if (path.trimmed().isEmpty() || path == PathPlaceholder)
        return LaunchPlan::refused(LaunchOutcome::PathNotChosen);
    const std::optional<LocatedFile> located = locate(path);
    if (!located)
        return LaunchPlan::refused(LaunchOutcome::NoSuchDrive);
    if (!QFileInfo(located->file).isFile())
        return LaunchPlan::refused(LaunchOutcome::FileMissing);
    const QStringList words = splitParameters(parameters);
    if (owners)
        if (const std::optional<Owner> owner = owners(located->file))
            return planOwnedStart(owner->start, located->file, words, playersWine);
    if (runsThroughWine(located->file))
        return unownedWindowsStart(path, *located, words, playersWine);
    return planNativeStart(located->file, words, workingFolderOf(path));
}

} // namespace vorbix::games
