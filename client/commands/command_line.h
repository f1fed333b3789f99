#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorbix {

// The command line as far as it can be judged before anything of the client is set
// up, and without a display. The client itself takes no arguments; besides it there
// are the status and join commands, which read their own options, --help and --version.
struct CommandLineCheck {
    enum class Verdict {
        Continue, // the client, or the status or join command
        Help,     // usage on standard output, exit 0
        Version,  // the release's version on standard output, exit 0
        Wrong,    // error (one line) on standard error, exit 2
    };
    Verdict verdict = Verdict::Continue;
    QString error;
};

CommandLineCheck checkCommandLine(const QStringList &arguments);

// The exit code when the command line ends the program here; nothing when the client
// or one of its commands is to run.
std::optional<int> earlyCommandLine(int argc, char **argv);

// The usage on standard output: exit 0.
int printUsage();

// One line on standard error for a command line the program does not take: exit 2.
int wrongCommandLine(const QString &error);

QStringList commandLineArguments(int argc, char **argv);

// The words of the commands that print and end.
inline const QString StatusOption = QStringLiteral("--status");
inline const QString FindGamesOption = QStringLiteral("--find-games");

// A command that prints and ends: its word comes first (a join's password may be any
// text at all), then at most --json.
struct PrintingCommand {
    bool json = false;
    QString error; // set for options the command does not know
};
// The command when the arguments start with word, or none.
std::optional<PrintingCommand> printingCommand(const QStringList &arguments, const QString &word);

} // namespace vorbix
