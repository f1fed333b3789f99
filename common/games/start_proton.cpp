/*
 * Plans the start of a Windows file through the Proton or umu-run program named in the start. That
 * program is checked first, then the file's header, and either failure gives a refusal instead of
 * a plan.
 */
#include "common/games/ways.h"

#include <QFileInfo>

namespace vorbix::games {

// Proton and umu-run bring their own 32-bit Wine, so only the file's header is checked.
LaunchPlan planProtonStart(const Start &start, const QString &file, const QStringList &parameters) {
    if (!QFileInfo(start.program).isExecutable())
        return LaunchPlan::refused(LaunchOutcome::OwnersWineMissing, start.program);
    const WindowsBitness bitness = windowsBitnessOf(file);
    if (bitness == WindowsBitness::NotAProgram)
        return LaunchPlan::refused(LaunchOutcome::NotAWindowsProgram);
    LaunchPlan plan;
    plan.program = start.program;
    // With words "run" the arguments read: run, the file, then the parameters.
    plan.arguments = start.words + QStringList{file} + parameters;
    plan.winePrefix = start.winePrefix;
    plan.environment = start.environment;
    plan.workingFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    plan.throughWine = true;
    plan.bitness = bitness;
    return plan;
}

} // namespace vorbix::games
