#include "client/commands/join_command.h"

#include "client/catalogue/catalogue.h"
#include "client/commands/command_line.h"
#include "client/desktop/client_instance.h"
#include "client/desktop/desktop_notification.h"
#include "client/joining/game_launcher.h"
#include "client/settings/language.h"
#include "client/settings/settings_store.h"
#include "common/app_folder.h"
#include "common/launcher.h"
#include "common/site_config.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace vorbix {

namespace {

const QString JoinOption = QStringLiteral("join");
const QString PasswordOption = QStringLiteral("password");
const QString HelpOption = QStringLiteral("help");

// The text goes in as an argument and not as the format, so a percent sign in a path or caption
// prints as it is.
void say(const QString &text) {
    std::fprintf(stderr, "Vorbix: %s\n", qUtf8Printable(text));
}

// The path that the row's path field shows after the start-up load.
QString executablePath(const catalogue::ServerRow &row) {
    return settings::Store(AppFolder::file(settings::File)).readPath(games::pathField(row.field));
}

// Said on standard error and, for a start from the desktop's menu, on the desktop.
int startFailed(const QString &path, const LaunchReason &reason) {
    // The language comes from the stored settings, as this process has no client object to ask.
    // The result is 1 in every case, so callers can return it directly; whether the notification
    // was shown does not change it.
    const bool english = storedLanguage() == language::Language::English;
    const QString why = english ? reason.english : reason.czech;
    say(path + QStringLiteral(": ") + why);
    const LaunchReason title = launchFailureTitle();
    notifyDesktop(english ? title.english : title.czech, path + QLatin1Char('\n') + why);
    return 1;
}

// With no client running, the command starts the game itself and stays for the game's
// first seconds, to tell a start that did not last.
int startGame(const catalogue::ServerRow &row, const std::optional<QString> &password) {
    const SiteConfig site = SiteConfig::load(AppFolder::file(QStringLiteral("site.ini")));
    const QString path = executablePath(row);
    std::optional<EarlyEnd> ended;
    QEventLoop watch;
    games::GameRecords records(games::Places::ofThisUser());
    const LaunchOutcome outcome = playersLauncher(records).LaunchExecutable(
        path, catalogue::parameterString(row, site, password.value_or(QString())),
        [&ended, &watch](const EarlyEnd &end) {
            ended = end;
            watch.quit();
        });
    if (outcome != LaunchOutcome::Started)
        return startFailed(path, launchReason(outcome));
    whenEarlyEndWindowPasses(&watch, EarlyEndClock::now(), [&watch] { watch.quit(); });
    watch.exec();
    return ended && ended->failed() ? startFailed(path, earlyEndReason(*ended)) : 0;
}

} // namespace

// The option may stand anywhere in the line. "--join" and "--join=Name" match, while "--joined"
// does not.
bool isJoinCommand(const QStringList &arguments) {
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
    // The order matters: applicationDirPath needs the application object, and the settings file,
    // site.ini and the name used by handOver all come from the folder set here.
    AppFolder::set(QCoreApplication::applicationDirPath());
    QCommandLineParser parser;
    parser.addOption({JoinOption, QStringLiteral("Joins the server of that row."),
                      QStringLiteral("row caption")});
    parser.addOption({PasswordOption, QStringLiteral("The password of a password row."),
                      QStringLiteral("text")});
    parser.addOption({{HelpOption, QStringLiteral("h")}, QStringLiteral("Prints the usage.")});
    // parse returns false for an unknown option or a missing value and leaves the exit code to
    // this function, where process would end the program itself.
    if (!parser.parse(app.arguments())) {
        say(parser.errorText());
        return 2;
    }
    // Help wins over a stray argument or an unknown caption, but not over a line that failed to
    // parse.
    if (parser.isSet(HelpOption))
        return printUsage();
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
        return 2;
    }
    // When --join is given twice, value returns the last one. The lookup happens here even if a
    // client is running, so an unknown caption is answered with the list of servers.
    const catalogue::ServerRow *row = catalogue::rowCalled(parser.value(JoinOption));
    if (!row) {
        say(QStringLiteral("no server is called \"%1\"; the servers are: %2")
                .arg(parser.value(JoinOption), joinableServers()));
        return 2;
    }
    // This asks whether the option is present, not whether it has text: an empty --password is
    // refused as well for a row without a password.
    if (parser.isSet(PasswordOption) && !catalogue::hasPassword(*row)) {
        say(QStringLiteral("\"%1\" takes no password").arg(parser.value(JoinOption)));
        return 2;
    }

    // The box lowers every letter typed, and so does this.
    HandOverRequest request{HandOverRequest::Kind::Join, parser.value(JoinOption), std::nullopt};
    // Without the option the password stays unset, which the request keeps apart from an empty
    // one. "AbC" is sent as "abc".
    if (parser.isSet(PasswordOption))
        request.password = parser.value(PasswordOption).toLower();
    // A running client joins as a click on the row does, and tells what goes wrong; the
    // command starts nothing while one holds the name, even one that does not answer.
    if (const std::optional<HandOverReply> reply = handOver(AppFolder::path(), request)) {
        // The client's status becomes this command's own exit code, and an empty message prints
        // nothing.
        if (!reply->message.isEmpty())
            say(reply->message);
        return reply->exitStatus;
    }
    // A password row without --password goes as with an empty box.
    return startGame(*row, request.password);
}

} // namespace vorbix
