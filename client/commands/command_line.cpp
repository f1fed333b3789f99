/*
 * Judges the arguments before the client is set up, and either ends the program with an exit code
 * or lets it go on. earlyCommandLine records the name the program was started by, has
 * checkCommandLine turn the arguments into a verdict, and prints help, version or an error at
 * once; Continue yields no exit code. The recorded name is shared by the usage and the error line,
 * so it has to be set before either is printed. Commands that print and end have their options
 * read later by printingCommand, which checkCommandLine relies on to report bad ones.
 */
#include "client/commands/command_line.h"

#include "client/commands/join_command.h"
#include "common/version.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace vorbix {

namespace {

const QString VersionOption = QStringLiteral("--version");

// The name the program was started by: "vorbix" through the package's command or the
// link, "Vorbix" in the app folder. The usage and the errors show the one the player typed.
QString &startedName() {
    // Handed out by reference so that earlyCommandLine can replace it; this default stays when
    // argv[0] is absent or empty.
    static QString name = QStringLiteral("Vorbix");
    return name;
}

bool isHelp(const QString &argument) {
    return argument == QStringLiteral("--help") || argument == QStringLiteral("-h");
}

QByteArray usageText() {
    const QByteArray name = startedName().toLocal8Bit();
    // One space for each byte of the name puts the second usage line under the opening bracket:
    // with "vorbix", both start after 7 + 6 + 1 characters.
    const QByteArray indent(name.size(), ' ');
    return "Usage: " + name + " [--status [--json] | --join <server> [--password <text>] |\n" +
           "       " + indent + " --find-games [--json] | --help | --version]\n" +
           "\n"
           "Without options " +
           name + " starts the launcher.\n" +
           "  --status              asks every server of the list once and prints a table\n"
           "  --status --json       the same as JSON\n"
           "  --join <server>       starts that server's game as its join button does;\n"
           "                        <server> is the caption of its row\n"
           "  --password <text>     with --join: the password of a password row\n"
           "  --find-games          prints, for each path of the settings, the game found on\n"
           "                        this computer, where it comes from and how a join\n"
           "                        starts it\n"
           "  --find-games --json   the same as JSON, with every install found\n"
           "  --help                prints this text\n"
           "  --version             prints the version of this release\n"
           "\n"
           "Servers: " +
           joinableServers().toUtf8() + "\n";
}

} // namespace

CommandLineCheck checkCommandLine(const QStringList &arguments) {
    using Verdict = CommandLineCheck::Verdict;
    // A join reads every argument itself: its password may be any text at all.
    if (arguments.isEmpty() || isJoinCommand(arguments))
        return {};
    // Help counts at any position, so "--status --help" prints the usage. This has to follow the
    // join test, because "-h" could be a join's password.
    if (std::any_of(arguments.begin(), arguments.end(), isHelp))
        return {Verdict::Help, {}};
    // Compares the whole list: --version counts only when it stands alone.
    if (arguments == QStringList{VersionOption})
        return {Verdict::Version, {}};
    // Only the first word is judged here; what follows it is left to printingCommand.
    if (arguments.first() == StatusOption || arguments.first() == FindGamesOption)
        return {};
    const QString &first = arguments.first();
    return {Verdict::Wrong, first.startsWith(u'-')
                                ? QStringLiteral("unknown option %1").arg(first)
                                : QStringLiteral("unexpected argument %1").arg(first)};
}

QStringList commandLineArguments(int argc, char **argv) {
    QStringList arguments;
    // Starts at 1 to skip the program's name.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// No value means that another command was asked for; a value with error set means this command was
// asked for wrongly, and its runner must refuse it.
std::optional<PrintingCommand> printingCommand(const QStringList &arguments, const QString &word) {
    if (arguments.isEmpty() || arguments.first() != word)
        return std::nullopt;
    PrintingCommand command;
    // Reading goes on after an unknown option, but only the first is kept: "--status x --json y"
    // gives json true and "unknown option x".
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--json"))
            command.json = true;
        else if (command.error.isEmpty())
            command.error = QStringLiteral("unknown option %1").arg(argument);
    }
    return command;
}

int printUsage() {
    const QByteArray text = usageText();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
    return 0;
}

int wrongCommandLine(const QString &error) {
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", qUtf8Printable(startedName()),
                 qUtf8Printable(error), qUtf8Printable(startedName()));
    return 2;
}

std::optional<int> earlyCommandLine(int argc, char **argv) {
    // Only the file name is kept, so "/usr/bin/vorbix" shows as "vorbix".
    if (argc > 0 && *argv[0])
        startedName() = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    const CommandLineCheck check = checkCommandLine(commandLineArguments(argc, argv));
    switch (check.verdict) {
    case CommandLineCheck::Verdict::Continue:
        return std::nullopt;
    case CommandLineCheck::Verdict::Help:
        return printUsage();
    case CommandLineCheck::Verdict::Version:
        std::printf("%s\n", ClientVersion);
        std::fflush(stdout);
        return 0;
    case CommandLineCheck::Verdict::Wrong:
        return wrongCommandLine(check.error);
    }
    // Reached only by a value outside the four verdicts.
    return std::nullopt;
}

} // namespace vorbix
