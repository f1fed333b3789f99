// The real Vorbix started from a terminal without any display (no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM): --help, --version and wrong command lines are
// answered before anything would need one; so is the updater's --version.

#include <QProcess>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

const char Usage[] =
    "Usage: Vorbix [--status [--json] | --join <server> [--password <text>] |\n"
    "              --find-games [--json] | --help | --version]\n"
    "\n"
    "Without options Vorbix starts the launcher.\n"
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
    "CoD RENT, CoD2 1.0 Public server, COD2 v1.0 RENT, CoD2 1.3 No fog, COD2 v1.3 RENT, AVP2, "
    "UT, UT2004\n";

struct CommandLineCase {
    const char *label;
    QStringList arguments;
    int exitCode;
    const char *out;
    const char *errors;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

void startWithoutDisplay(QProcess &program, const QString &path, const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(path, arguments);
}

TEST_P(CommandLine, AnsweredWithoutADisplay) {
    const CommandLineCase &c = GetParam();
    QProcess vorbix;
    startWithoutDisplay(vorbix, VORBIX_APP_DIR "/Vorbix", c.arguments);
    ASSERT_TRUE(vorbix.waitForFinished(60000));
    const QByteArray errors = vorbix.readAllStandardError();
    ASSERT_EQ(vorbix.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(vorbix.exitCode(), c.exitCode) << errors.toStdString();
    EXPECT_EQ(vorbix.readAllStandardOutput().toStdString(), c.out);
    EXPECT_EQ(errors.toStdString(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{"help", {"--help"}, 0, Usage, ""},
        CommandLineCase{"short_help", {"-h"}, 0, Usage, ""},
        CommandLineCase{"help_with_status", {"--status", "--help"}, 0, Usage, ""},
        CommandLineCase{"help_with_join", {"--join", "UT", "--help"}, 0, Usage, ""},
        CommandLineCase{"version", {"--version"}, 0, "1.8.3\n", ""},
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
        CommandLineCase{"toolkit_options_are_not_taken",
                        {"-platform", "offscreen"},
                        2,
                        "",
                        "Vorbix: unknown option -platform (Vorbix --help lists the options)\n"}),
    [](const auto &test) { return std::string(test.param.label); });

// The version of each program is the one of the build (project(VERSION)): the build's
// own programs and a client built as 1.8.4.
TEST(ReleaseVersion, EachProgramPrintsTheVersionItWasBuiltAs) {
    for (const auto &[program, version] : {std::pair{VORBIX_APP_DIR "/Vorbix", "1.8.3\n"},
                                           {VORBIX_APP_DIR "/vorbix_update", "1.8.3\n"},
                                           {VORBIX_RELEASES_DIR "/1.8.4/Vorbix", "1.8.4\n"}}) {
        SCOPED_TRACE(program);
        QProcess run;
        startWithoutDisplay(run, QString::fromUtf8(program), {"--version"});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.readAllStandardOutput().toStdString(), version);
    }
}

} // namespace
} // namespace vorbix::e2e
