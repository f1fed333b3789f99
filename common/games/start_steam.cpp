/*
 * Plans a start through the Steam client, which is looked up in PATH. The game's file is not among
 * the arguments: it only gives the working folder.
 */
#include "common/games/ways.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix::games {

LaunchPlan planSteamStart(const Start &start, const QString &file, const QStringList &parameters) {
    LaunchPlan plan;
    plan.program = QStandardPaths::findExecutable(start.program);
    if (plan.program.isEmpty())
        return LaunchPlan::refused(LaunchOutcome::SteamMissing);
    plan.arguments = start.words + parameters;
    plan.environment = start.environment;
    plan.workingFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    plan.throughSteam = true;
    return plan;
}

} // namespace vorbix::games
