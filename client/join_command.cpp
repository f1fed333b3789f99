/*
 * Carries out a join entirely within its own process: it checks the arguments, finds the row,
 * reads its stored path and site.ini, and makes one launch attempt. A wrong line gives 2, a launch
 * that did not start gives 1 and a started one 0. No event loop runs, so the command ends as soon
 * as the launcher has given its outcome.
 */
#include "client/join_command.h"

#include "client/catalogue/catalogue.h"
#include "client/command_line.h"
#include "client/language.h"
#include "client/settings_store.h"
#include "common/app_folder.h"
#include "common/launcher.h"
#include "common/site_config.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vorbix {

namespace {

const QString JoinOption = QStringLiteral("join");
const QString PasswordOption = QStringLiteral("password");
const QString HelpOption = QStringLiteral("help");

void say(const QString &text) {
    std::fprintf(stderr, "Vorbix: %s\n", qUtf8Printable(text));
}

// The caption must match exactly, letter case included. Null means no such row, which
// runJoinCommand turns into exit code 2.
const catalogue::ServerRow *rowCalled(const QString &caption) {
    for (const catalogue::ServerRow &row : catalogue::rows())
        if (QString::fromUtf8(row.caption) == caption)
            return &row;
    return nullptr;
}

// The path that the row's path field shows after the start-up load.
QString executablePath(const catalogue::ServerRow &row) {
    // "StaticText7" leads to field 7; the prefix is skipped by its length and not compared.
    const int field = QByteArray(row.executableField).mid(std::strlen("StaticText")).toInt();
    const settings::Store store(AppFolder::file(settings::File));
    for (const settings::PathKey &key : settings::PathKeys)
        if (key.field == field)
            return store.readPath(key);
    // Reached when no path key carries that field number.
    return settings::Placeholder;
}

} // namespace

bool isJoinCommand(const QStringList &arguments) {
    // Searches the whole line, and accepts the caption either as the next word or after an equals
    // sign.
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument == QStringLiteral("--join") ||
               argument.startsWith(QStringLiteral("--join="));
    });
}

bool isJoinCommand(int argc, char **argv) {
    return isJoinCommand(commandLineArguments(argc, argv));
}

QString joinableServers() {
    QStringList captions;
    for (const catalogue::ServerRow &row : catalogue::rows())
        captions << QString::fromUtf8(row.caption);
    return captions.join(QStringLiteral(", "));
}

int runJoinCommand(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Has to come after the application object and before the first AppFolder::file, which the
    // settings and site.ini both go through.
    AppFolder::set(QCoreApplication::applicationDirPath());
    QCommandLineParser parser;
    parser.addOption({JoinOption, QStringLiteral("Joins the server of that row."),
                      QStringLiteral("row caption")});
    parser.addOption({PasswordOption, QStringLiteral("The password of a password row."),
                      QStringLiteral("text")});
    parser.addOption({{HelpOption, QStringLiteral("h")}, QStringLiteral("Prints the usage.")});
    // Errors in the options come back as false here, so the command can print them in its own form
    // and return 2.
    if (!parser.parse(app.arguments())) {
        say(parser.errorText());
        return 2;
    }
    // Asked before the remaining checks, so help needs no valid caption.
    if (parser.isSet(HelpOption))
        return printUsage();
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
        return 2;
    }
    const catalogue::ServerRow *row = rowCalled(parser.value(JoinOption));
    if (!row) {
        // Both values are filled in by one call, so a "%2" inside the typed caption is shown and
        // not replaced by the server list.
        say(QStringLiteral("no server is called \"%1\"; the servers are: %2")
                .arg(parser.value(JoinOption), joinableServers()));
        return 2;
    }
    // Presence alone counts, so even an empty password is refused for such a row.
    if (parser.isSet(PasswordOption) && !catalogue::hasPassword(*row)) {
        say(QStringLiteral("\"%1\" takes no password").arg(parser.value(JoinOption)));
        return 2;
    }

    // A password row without --password goes as with an empty box; the box lowers
    // every letter typed, and so does this.
    const QString password = parser.value(PasswordOption).toLower();
    const SiteConfig site = SiteConfig::load(AppFolder::file(QStringLiteral("site.ini")));
    const QString path = executablePath(*row);
    const LaunchOutcome outcome =
        ProcessLauncher(settings::currentWineCommand)
            .LaunchExecutable(path, catalogue::parameterString(*row, site, password));
    if (outcome == LaunchOutcome::Started)
        return 0;
    // The reason comes in both languages; the stored setting picks one, and every language but
    // English gets the Czech text.
    const LaunchReason reason = launchReason(outcome);
    say(path + QStringLiteral(": ") +
        (storedLanguage() == language::Language::English ? reason.english : reason.czech));
    return 1;
}

} // namespace vorbix
