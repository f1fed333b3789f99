// The real Vorbix started from a terminal without any display (no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM): --help, --version, --find-games and wrong command
// lines are answered before anything would need one; so is the updater's --version.

#include "common/version.h"
#include "site/fake_home.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

// The usage of the program started by that name, which it shows as the player typed it.
std::string usage(const std::string &name) {
    // The second usage line begins with seven spaces, the width of "Usage: ", then one space for
    // each character of the name and one more. That puts --find-games right under the opening
    // bracket whatever the name's length: for the six letters of Vorbix both stand at column 14,
    // counted from 0.
    const std::string indent(name.size(), ' ');
    return "Usage: " + name + " [--status [--json] | --join <server> [--password <text>] |\n" +
           "       " + indent +
           " --find-games [--json] | --help | --version]\n"
           "\n"
           "Without options " +
           name +
           " starts the launcher.\n"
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
           "Servers: TH^AIM/AWP, TH^CLASSIC, TH^FUN, TH^GunGame, TH^RENT, CoD Hurtgen rifle only, "
           "CoD RENT, CoD2 1.0 Public server, COD2 v1.0 RENT, CoD2 1.3 No fog, COD2 v1.3 RENT, "
           "AVP2, UT, UT2004\n";
}

const std::string Usage = usage("Vorbix");

struct CommandLineCase {
    const char *label;
    QStringList arguments;
    int exitCode;
    std::string out;
    // Standard error is compared whole, so an empty string here demands silence; it does not mean
    // that the stream goes unchecked.
    const char *errors;
};

// An exit code of -1 marks a run that gave no usable answer. The tests below expect 0 or 2, so
// such a run fails them.
struct Answer {
    int exitCode = -1;
    std::string out, errors;
};

// The program started by that path, with no display at all.
Answer run(const QString &program, const QStringList &arguments) {
    QProcess vorbix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variables are taken out of a copy, so the test's own process keeps its display.
    // Everything else is inherited unchanged.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // This must precede start(): a process gets its environment when it is started and sees no
    // later change.
    vorbix.setProcessEnvironment(environment);
    vorbix.start(program, arguments);
    // waitForFinished() is false when the program could not be started or still runs after a
    // minute. A crash counts as finished, and its exit code means nothing, so the exit status is
    // checked as well. What had reached standard error is still handed back, because the tests
    // print it with a failed exit code.
    if (!vorbix.waitForFinished(60000) || vorbix.exitStatus() != QProcess::NormalExit)
        return {-1, {}, vorbix.readAllStandardError().toStdString()};
    return {vorbix.exitCode(), vorbix.readAllStandardOutput().toStdString(),
            vorbix.readAllStandardError().toStdString()};
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Both streams must match to the last byte, line ends included, so one additional warning on
// standard error, such as a toolkit's complaint about a missing display, fails the case. The exit
// code is checked first and shows the error text when it differs.
TEST_P(CommandLine, AnsweredWithoutADisplay) {
    const CommandLineCase &c = GetParam();
    const Answer answer = run(VORBIX_APP_DIR "/Vorbix", c.arguments);
    EXPECT_EQ(answer.exitCode, c.exitCode) << answer.errors;
    EXPECT_EQ(answer.out, c.out);
    EXPECT_EQ(answer.errors, c.errors);
}

// Started through a link called vorbix (the player's ~/.local/bin/vorbix, or the Debian
// package's starter, which hands its own name on), it names itself so.
TEST(CommandLineThroughALink, NamesTheProgramAsItWasStarted) {
    // The link lies in a temporary folder that goes away with the test; removing it leaves the
    // built program untouched. Only the name differs from a direct start, so the lower-case
    // "vorbix" in the answers can come only from the way the program was called.
    QTemporaryDir dir;
    const QString link = dir.filePath("vorbix");
    ASSERT_TRUE(QFile::link(VORBIX_APP_DIR "/Vorbix", link));
    const Answer help = run(link, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.errors;
    EXPECT_EQ(help.out, usage("vorbix"));
    // The error line carries the name twice, in front of the message and in the hint about --help,
    // and both must follow the link.
    const Answer wrong = run(link, {"--bogus"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.errors, "vorbix: unknown option --bogus (vorbix --help lists the options)\n");
}

// The label ends the test's name, as in Cases/CommandLine.AnsweredWithoutADisplay/short_help, so
// labels must be unique and use only letters, digits and underscores. The cases fix these rules:
// --help wins even after --status or a complete --join, while --version is accepted only alone and
// is itself the option named in the error when --status follows. An option that belongs to a
// command, such as --json, is unknown without it. For "stray --help-me" the first argument is
// reported, and --help-me does not pass for --help.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{"help", {"--help"}, 0, Usage, ""},
        CommandLineCase{"short_help", {"-h"}, 0, Usage, ""},
        CommandLineCase{"help_with_status", {"--status", "--help"}, 0, Usage, ""},
        CommandLineCase{"help_with_join", {"--join", "UT", "--help"}, 0, Usage, ""},
        CommandLineCase{"version", {"--version"}, 0, std::string(ClientVersion) + "\n", ""},
        CommandLineCase{"version_with_more",
                        {"--version", "--status"},
                        2,
                        "",
                        "Vorbix: unknown option --version (Vorbix --help lists the options)\n"},
        CommandLineCase{"unknown_option",
                        {"--bogus"},
                        2,
                        "",
                        "Vorbix: unknown option --bogus (Vorbix --help lists the options)\n"},
        CommandLineCase{"stray_argument",
                        {"stray", "--help-me"},
                        2,
                        "",
                        "Vorbix: unexpected argument stray (Vorbix --help lists the options)\n"},
        CommandLineCase{"option_of_the_status_command_alone",
                        {"--json"},
                        2,
                        "",
                        "Vorbix: unknown option --json (Vorbix --help lists the options)\n"},
        CommandLineCase{"unknown_option_of_the_status_command",
                        {"--status", "--xml"},
                        2,
                        "",
                        "Vorbix: unknown option --xml (Vorbix --help lists the options)\n"},
        CommandLineCase{"unknown_option_of_the_find_games_command",
                        {"--find-games", "--all"},
                        2,
                        "",
                        "Vorbix: unknown option --all (Vorbix --help lists the options)\n"},
        CommandLineCase{"toolkit_options_are_not_taken",
                        {"-platform", "offscreen"},
                        2,
                        "",
                        "Vorbix: unknown option -platform (Vorbix --help lists the options)\n"}),
    [](const auto &test) { return std::string(test.param.label); });

// The version of each program is the one of the build (project(VERSION)): the build's
// own programs and a client built as a later release.
TEST(ReleaseVersion, EachProgramPrintsTheVersionItWasBuiltAs) {
    const std::string built = std::string(ClientVersion) + "\n";
    // Only the first entry spells out std::pair. It fixes the element type, a C string with a
    // std::string, and the bare braces after it are converted to that type, so it has to stay
    // spelled out if the entries are reordered.
    for (const auto &[program, version] :
         {std::pair{VORBIX_APP_DIR "/Vorbix", built},
          {VORBIX_APP_DIR "/vorbix_update", built},
          {VORBIX_RELEASES_DIR "/" VORBIX_LATER_VERSION_1 "/Vorbix",
           std::string(VORBIX_LATER_VERSION_1 "\n")}}) {
        // The checks are the same for every program, so the trace adds the path to a failure
        // message to tell which one gave the wrong version.
        SCOPED_TRACE(program);
        const Answer answer = run(QString::fromUtf8(program), {"--version"});
        EXPECT_EQ(answer.exitCode, 0) << answer.errors;
        EXPECT_EQ(answer.out, version);
    }
}

} // namespace
} // namespace vorbix::e2e
