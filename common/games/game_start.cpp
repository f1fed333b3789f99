/*
 * Plans a start the way a file's owner makes it, and describes such a start in words. The planner
 * from ownerPlanner finds the owner and passes its start to planStart, which branches by way:
 * Steam, Wine or the program itself. describeStart goes through the same ways but only builds
 * text, so a change to one belongs in the other as well.
 */
#include "common/games/game_start.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix::games {

namespace {

LaunchPlan refused(LaunchOutcome outcome) {
    LaunchPlan plan;
    plan.outcome = outcome;
    return plan;
}

QString folderOf(const QString &file) {
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

LaunchPlan steamStart(const Start &start, const QString &file, const QString &parameters) {
    LaunchPlan plan;
    plan.program = QStandardPaths::findExecutable(start.program);
    // findExecutable gives an empty string when it finds no such program.
    if (plan.program.isEmpty())
        return refused(LaunchOutcome::SteamMissing);
    // The owner's words come first: with -applaunch 10 and the parameter -console, Steam gets
    // -applaunch 10 -console.
    plan.arguments = start.words + splitParameters(parameters);
    plan.workingFolder = folderOf(file);
    plan.throughSteam = true;
    return plan;
}

LaunchPlan wineStart(const Start &start, const QString &file, const QString &parameters,
                     const QString &playersWine) {
    LaunchPlan plan =
        planWindowsProgram(file, start.words, splitParameters(parameters),
                           start.program.isEmpty() ? playersWine : start.program, start.winePrefix);
    plan.environment = start.environment;
    return plan;
}

} // namespace

LaunchPlan planStart(const Start &start, const QString &file, const QString &parameters,
                     const QString &playersWine) {
    switch (start.way) {
    case Start::Way::Steam:
        return steamStart(start, file, parameters);
    case Start::Way::Wine:
        return wineStart(start, file, parameters, playersWine);
    case Start::Way::Native:
        break;
    }
    return planNativeProgram(file, splitParameters(parameters), folderOf(file));
}

// places is called at each start, so whatever it refers to must live as long as the planner. An
// empty result means that no owner was found, and leaves the choice to the caller.
OwnerPlanner ownerPlanner(std::function<Places()> places) {
    return [places = std::move(places)](const QString &file, const QString &parameters,
                                        const QString &wineCommand) -> std::optional<LaunchPlan> {
        const std::optional<OwnedFolder> owner = findOwnerOf(file, places());
        if (!owner)
            return std::nullopt;
        return planStart(owner->start, file, parameters, wineCommand);
    };
}

QString describeStart(const Start &start, const QString &file) {
    QStringList words;
    switch (start.way) {
    case Start::Way::Steam:
        words << start.program << start.words;
        break;
    case Start::Way::Wine:
        for (const auto &[name, value] : start.environment)
            words << name + QLatin1Char('=') + value;
        if (!start.winePrefix.isEmpty())
            words << QStringLiteral("WINEPREFIX=") + start.winePrefix;
        // The player's choice of Wine is not passed in here, so a start that names no program is
        // shown as wine.
        words << (start.program.isEmpty() ? QStringLiteral("wine") : start.program) << start.words
              << file;
        break;
    case Start::Way::Native:
        words << file;
        break;
    }
    return (words << QStringLiteral("<parameters>")).join(QLatin1Char(' '));
}

} // namespace vorbix::games
