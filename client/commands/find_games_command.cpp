#include "client/commands/find_games_command.h"

#include "client/commands/command_line.h"
#include "client/settings/settings_store.h"
#include "common/games/game_finder.h"
#include "common/games/game_start.h"
#include "common/games/known_games.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace vorbix {

namespace {

QString wayName(games::Start::Way way) {
    switch (way) {
    case games::Start::Way::Steam:
        return QStringLiteral("steam");
    case games::Start::Way::Wine:
        return QStringLiteral("wine");
    case games::Start::Way::Native:
        break;
    }
    return QStringLiteral("native");
}

QJsonObject installJson(const games::FoundGame &install) {
    QJsonArray environment;
    for (const auto &[name, value] : install.start.environment)
        environment << name + QLatin1Char('=') + value;
    return {{QStringLiteral("path"), install.path},
            {QStringLiteral("origin"), install.origin.english},
            {QStringLiteral("originCzech"), install.origin.czech},
            {QStringLiteral("way"), wayName(install.start.way)},
            {QStringLiteral("program"), install.start.program},
            {QStringLiteral("words"), QJsonArray::fromStringList(install.start.words)},
            {QStringLiteral("winePrefix"), install.start.winePrefix},
            {QStringLiteral("environment"), environment},
            {QStringLiteral("start"), games::describeStart(install.start, install.path)}};
}

QByteArray asJson(const games::FoundGames &found) {
    QJsonArray fields;
    for (const settings::PathKey &key : settings::PathKeys) {
        QJsonArray installs;
        for (const games::FoundGame &install : found.forField(key.field))
            installs << installJson(install);
        fields << QJsonObject{
            {QStringLiteral("field"), QStringLiteral("StaticText%1").arg(key.field)},
            {QStringLiteral("key"), QString::fromLatin1(key.key)},
            {QStringLiteral("title"), games::fieldTitle(key.field)},
            {QStringLiteral("installs"), installs}};
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields}}).toJson();
}

// One line a field: the install the settings would show, its origin, its start.
QByteArray asText(const games::FoundGames &found) {
    QString text;
    for (const settings::PathKey &key : settings::PathKeys) {
        const QList<games::FoundGame> installs = found.forField(key.field);
        text += QStringLiteral("%1 (%2): ")
                    .arg(games::fieldTitle(key.field), QString::fromLatin1(key.key));
        if (installs.isEmpty()) {
            text += QStringLiteral("not found\n");
            continue;
        }
        const games::FoundGame &first = installs.constFirst();
        text += QStringLiteral("%1 | %2 | %3")
                    .arg(first.path, first.origin.english,
                         games::describeStart(first.start, first.path));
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
    if (!command.error.isEmpty())
        return wrongCommandLine(command.error);
    QCoreApplication app(argc, argv);
    const games::FoundGames found = games::findGames(games::Places::ofThisUser());
    const QByteArray output = command.json ? asJson(found) : asText(found);
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace vorbix
