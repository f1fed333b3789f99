/*
 * Turns a chosen path into a launch plan, or a refusal with its reason. planLaunch first locates
 * the file on disk, then asks the owner lookup, and hands over to planOwnedStart when an owner is
 * found and to the platform's planUnownedStart otherwise. The order matters: owners are asked
 * about the located file, not the text the player typed, and only once it is known to exist.
 */
#include "common/games/game_plan.h"

#include "common/games/platform_start.h"
#include "common/games/ways.h"
#include "common/launcher.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix::games {

QString folderOf(const QString &file) {
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

// A path with a folder, or one that exists, is made absolute; only a bare name is searched for in
// PATH. When that search fails the absolute path comes back, and planLaunch refuses it as
// FileMissing.
QString resolvedFile(const QString &path) {
    const QFileInfo given(path);
    if (!workingFolderOf(path).isEmpty() || given.exists())
        return given.absoluteFilePath();
    const QString found = QStandardPaths::findExecutable(path);
    return found.isEmpty() ? given.absoluteFilePath() : found;
}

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
    case Start::Way::Proton:
    case Start::Way::Umu:
        return planWineWay(start, file, parameters, playersWine);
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
    const std::optional<LocatedFile> located = locateFile(path);
    if (!located)
        return LaunchPlan::refused(LaunchOutcome::NoSuchDrive);
    if (!QFileInfo(located->file).isFile())
        return LaunchPlan::refused(LaunchOutcome::FileMissing);
    const QStringList words = splitParameters(parameters);
    // The default lookup is an empty std::function, and calling one throws.
    if (owners)
        if (const std::optional<Owner> owner = owners(located->file))
            return planOwnedStart(owner->start, located->file, words, playersWine);
    return planUnownedStart(path, *located, words, playersWine);
}

} // namespace vorbix::games
