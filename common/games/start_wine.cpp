#include "common/games/ways.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix::games {

namespace {

// A path, or a name looked up in PATH; empty when there is no such program.
QString wineProgram(const QString &command) {
    const QString wine = command.trimmed().isEmpty() ? QStringLiteral("wine") : command.trimmed();
    if (!wine.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(wine);
    const QFileInfo info(wine);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// What cannot run is refused before the start: a file that is no Windows program, and a
// 32-bit one where Wine has no 32-bit support.
LaunchOutcome refusalOf(const LaunchPlan &plan) {
    if (plan.bitness == WindowsBitness::NotAProgram)
        return LaunchOutcome::NotAWindowsProgram;
    if (plan.bitness == WindowsBitness::Bits32 &&
        wine32SupportOf(plan.program) == Wine32Support::No)
        return LaunchOutcome::NeedsWine32;
    return LaunchOutcome::Started;
}

} // namespace

LaunchPlan planWineStart(const Start &start, const QString &file, const QStringList &parameters,
                         const QString &playersWine, const QString &folder) {
    LaunchPlan plan;
    plan.program = wineProgram(start.program.isEmpty() ? playersWine : start.program);
    if (plan.program.isEmpty())
        return LaunchPlan::refused(LaunchOutcome::WineMissing);
    plan.throughWine = true;
    plan.bitness = windowsBitnessOf(file);
    plan.arguments = start.words + QStringList{file} + parameters;
    plan.winePrefix = start.winePrefix;
    plan.environment = start.environment;
    plan.workingFolder = folder;
    if (const LaunchOutcome refused = refusalOf(plan); refused != LaunchOutcome::Started)
        return LaunchPlan::refused(refused);
    return plan;
}

} // namespace vorbix::games
