/*
 * Searches for the current user's games and prints, for each path field, what was found and the
 * launch plan a join would use, as text or JSON. runFindGamesCommand sets the app folder first,
 * because the Planner reads site.ini from it, then searches once and gives the same result to the
 * Planner and to one of the two printers. The Planner combines an install's path, its field's join
 * parameters and the Wine command into a plan, which is turned into text here and not run.
 */
#include "client/commands/find_games_command.h"

#include "client/catalogue/catalogue.h"
#include "client/commands/command_line.h"
#include "client/settings/settings_store.h"
#include "common/app_folder.h"
#include "common/games/game_finder.h"
#include "common/games/game_plan.h"
#include "common/games/known_games.h"
#include "common/launch_plan.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace vorbix {

namespace {

QString wayName(games::Start::Way way) {
    switch (way) {
    case games::Start::Way::Native:
        return QStringLiteral("native");
    case games::Start::Way::Wine:
        return QStringLiteral("wine");
    case games::Start::Way::Proton:
        return QStringLiteral("proton");
    case games::Start::Way::Umu:
        return QStringLiteral("umu");
    case games::Start::Way::Steam:
        return QStringLiteral("steam");
    // Leaves the switch for the last return, which also covers a value outside the enum, so the
    // JSON has a name in every case.
    case games::Start::Way::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

// The row whose join the printed plans are: the first that the field starts.
struct FieldJoin {
    QString row; // its caption; empty for a voice tool
    QString parameters;
};

// Several rows may share a field; the first in catalogue order wins. The parameters are built with
// an empty password. A field that no row starts gives an empty caption and empty parameters, and
// its installs are then planned without parameters.
FieldJoin joinOf(int field, const SiteConfig &site) {
    for (const catalogue::ServerRow &row : catalogue::rows())
        if (row.field == field)
            return {QString::fromUtf8(row.caption), catalogue::parameterString(row, site, {})};
    return {};
}

// Everything that a join of the install runs: the very plan the join makes.
class Planner {
public:
    // Loads the site settings and the Wine command once, so all plans of a run rest on the same
    // values. The app folder must be set before this.
    explicit Planner(const games::FoundGames &found)
        : found_(found)
        , site_(SiteConfig::load(AppFolder::file(QStringLiteral("site.ini"))))
        , wine_(settings::currentWineCommand()) {}

    FieldJoin join(int field) const { return joinOf(field, site_); }

    // The callback lets planLaunch ask the finished search which install owns a file, so the plan
    // agrees with the installs that are printed.
    LaunchPlan plan(const games::FoundGame &install) const {
        return games::planLaunch(install.path, join(install.field).parameters, wine_,
                                 [this](const QString &file) { return found_.ownerOf(file); });
    }

private:
    // Not owned: the search result must outlive the Planner. runFindGamesCommand ensures this by
    // declaring it first.
    const games::FoundGames &found_;
    SiteConfig site_;
    QString wine_;
};

QString outcomeText(const LaunchPlan &plan) {
    // In a plan, Started says that the launch can be made; no game has been run.
    if (plan.outcome == LaunchOutcome::Started)
        return QStringLiteral("started");
    QString why = launchReason(plan.outcome).english;
    // Names what is missing in brackets after the reason, in the form "reason (missing)".
    if (!plan.missing.isEmpty())
        why += QStringLiteral(" (") + plan.missing + QLatin1Char(')');
    return why;
}

QJsonObject planJson(const LaunchPlan &plan) {
    QJsonObject variables;
    // If a name occurs twice, the later value replaces the earlier one, since a JSON object holds
    // one value for a key.
    for (const auto &[name, value] : plan.variables())
        variables.insert(name, value);
    // The keys are the same for every outcome; a plan that cannot start has an empty string as its
    // command.
    return {{QStringLiteral("outcome"), outcomeText(plan)},
            {QStringLiteral("program"), plan.program},
            {QStringLiteral("arguments"), QJsonArray::fromStringList(plan.arguments)},
            {QStringLiteral("workingFolder"), plan.workingFolder},
            {QStringLiteral("winePrefix"), plan.winePrefix},
            {QStringLiteral("environment"), variables},
            {QStringLiteral("command"),
             plan.outcome == LaunchOutcome::Started ? shellCommand(plan) : QString()}};
}

QJsonObject installJson(const games::FoundGame &install, const Planner &planner) {
    return {{QStringLiteral("path"), install.path},
            {QStringLiteral("origin"), install.origin.english},
            {QStringLiteral("originCzech"), install.origin.czech},
            {QStringLiteral("way"), wayName(install.start.way)},
            {QStringLiteral("plan"), planJson(planner.plan(install))}};
}

QByteArray asJson(const games::FoundGames &found, const Planner &planner) {
    QJsonArray fields;
    // Fields without an install are listed too, with an empty array.
    for (const games::PathField &field : games::pathFields()) {
        QJsonArray installs;
        for (const games::FoundGame &install : found.forField(field.n))
            installs << installJson(install, planner);
        const FieldJoin join = planner.join(field.n);
        // A field that no row starts has null under "joins", which tells it apart from a real
        // caption, while "parameters" is an empty string.
        fields << QJsonObject{
            {QStringLiteral("field"), QStringLiteral("StaticText%1").arg(field.n)},
            {QStringLiteral("key"), QString::fromLatin1(field.settingsKey)},
            {QStringLiteral("title"), field.title},
            {QStringLiteral("joins"), join.row.isEmpty() ? QJsonValue() : QJsonValue(join.row)},
            {QStringLiteral("parameters"), join.parameters},
            {QStringLiteral("installs"), installs}};
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields}}).toJson();
}

// One line a field: the install the settings would show, its origin, and the command its
// join runs (the field's first row), as a shell would take it.
QByteArray asText(const games::FoundGames &found, const Planner &planner) {
    QString text;
    for (const games::PathField &field : games::pathFields()) {
        const QList<games::FoundGame> installs = found.forField(field.n);
        text +=
            QStringLiteral("%1 (%2): ").arg(field.title, QString::fromLatin1(field.settingsKey));
        // Has to come before constFirst, which needs a list that is not empty.
        if (installs.isEmpty()) {
            text += QStringLiteral("not found\n");
            continue;
        }
        const games::FoundGame &first = installs.constFirst();
        const LaunchPlan plan = planner.plan(first);
        // The three values go into one arg call, which fills the places in a single pass; with
        // chained calls, a "%2" inside a path would be taken for a place.
        text += QStringLiteral("%1 | %2 | %3")
                    .arg(shellQuoted(first.path), first.origin.english,
                         plan.outcome == LaunchOutcome::Started ? shellCommand(plan)
                                                                : outcomeText(plan));
        // Counts the installs besides the one shown: three found print "2 more".
        if (installs.size() > 1)
            text += QStringLiteral(" | %1 more").arg(installs.size() - 1);
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace

std::optional<FindGamesCommand> findGamesCommand(const QStringList &arguments) {
    return printingCommand(arguments, FindGamesOption);
}

int runFindGamesCommand(int argc, char **argv, const FindGamesCommand &command) {
    // A wrong option ends the command with exit code 2 before any search is made.
    if (!command.error.isEmpty())
        return wrongCommandLine(command.error);
    // applicationDirPath needs the application object, and the Planner needs the folder set from
    // it, so these steps keep this order.
    QCoreApplication app(argc, argv);
    AppFolder::set(QCoreApplication::applicationDirPath());
    const games::FoundGames found = games::findGames(games::Places::ofThisUser());
    const Planner planner(found);
    const QByteArray output = command.json ? asJson(found, planner) : asText(found, planner);
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    std::fflush(stdout);
    // Finding no game is a result, not a failure, so the exit code is still 0.
    return 0;
}

} // namespace vorbix
