// Launching real programs: vorbix_recorder stands in for a game and writes down its
// arguments and working folder; a copy named xdg-open stands in for the browser.

#include "common/launcher.h"
#include "tests/support/recorder_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorbix {
namespace {

using testing::installRecorder;
using testing::RecorderLog;
using testing::RecorderRecord;

// A temporary world: programs in it, a recorder log, a current folder of its own and
// a PATH with our bin folder first. Everything is put back afterwards.
class LaunchTest : public ::testing::Test {
protected:
    // Both old values are read before anything is changed, because TearDown needs them. The log
    // already knows its file from construction; exporting its variable here lets programs started
    // later inherit it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        savedCurrent = QDir::currentPath();
        // The bin folder need not exist yet: a test that puts a wine or xdg-open there later has
        // it found before an installed one. The old PATH stays behind it because the scripts in
        // these tests call tools such as dirname and sleep.
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ':' + savedPath);
        QDir().mkpath(dir.filePath("elsewhere"));
        // The current folder is deliberately not a game's folder. A game started without a working
        // folder of its own would record "elsewhere", and the cwd comparisons would show it.
        ASSERT_TRUE(QDir::setCurrent(dir.filePath("elsewhere")));
        log.exportToEnvironment();
    }
    // Runs before the members are destroyed, so the process has already left the temporary folder
    // when QTemporaryDir deletes it.
    void TearDown() override {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedCurrent);
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    QString at(const QString &relative) const { return dir.filePath(relative); }

    // Must stay declared before log: members are initialised in declaration order, and log builds
    // its file name from dir.
    QTemporaryDir dir;
    RecorderLog log{dir.filePath("records.jsonl")};
    QByteArray savedPath;
    QString savedCurrent;
};

struct LaunchCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters,
    // digits and underscores.
    const char *label;
    const char *program; // where the recorder is installed, under the temporary folder
    const char *path;    // what LaunchExecutable gets; "%" stands for the temporary folder
    const char *parameters;
    QStringList args; // what the game receives
    const char *cwd;  // its working folder; "%" as above, "." our own current folder
};

class Launch : public LaunchTest, public ::testing::WithParamInterface<LaunchCase> {};

// Installs the recorder as the game, launches it and compares what it wrote down. For
// "join_parameters" the recorder sits in games/cs/hl, receives four words and must report games/cs
// as its folder, although the test itself stands in elsewhere.
TEST_P(Launch, GameGetsTheWordsAndItsOwnFolder) {
    const LaunchCase &c = GetParam();
    installRecorder(at(QString::fromUtf8(c.program)));
    // Each percent sign is replaced, so a case cannot hold a literal one. With a temporary folder
    // /tmp/x, "%/games/hl" becomes "/tmp/x/games/hl", while "games/hl" stays relative and is
    // resolved from elsewhere.
    const QString path = QString::fromUtf8(c.path).replace('%', dir.path());

    EXPECT_EQ(ProcessLauncher().LaunchExecutable(path, QString::fromUtf8(c.parameters)),
              LaunchOutcome::Started);

    // Started says the program was launched, not that it has written its record yet, so the log
    // has to be waited for. The size is asserted next because records[0] would be out of range on
    // an empty log.
    const std::vector<RecorderRecord> records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, c.args);
    const QString cwd = QString::fromUtf8(c.cwd) == "."
                            ? QDir::currentPath()
                            : QString::fromUtf8(c.cwd).replace('%', dir.path());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, and a process may then see its working folder under another spelling.
    EXPECT_EQ(QDir(records[0].cwd).canonicalPath(), QDir(cwd).canonicalPath());
    // The parameters with shell syntax run with games as working folder, so a shell obeying "touch
    // pwned" would leave the file exactly there.
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned"))) << "no shell may run the parameters";
}

// The cases fix how parameters are split: at runs of blanks and tabs, with empty pieces dropped
// and quotes given no meaning. So "  -game   cstrike\t\t+connect  " gives three words, and
// +password "a b" gives three words with the quotes still attached. The last two cases differ in
// lookup: "games/hl" has a separator and runs in elsewhere/games, while the bare "vorbix_game" is
// found through PATH in bin yet runs in our current folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, Launch,
    ::testing::Values(
        LaunchCase{"join_parameters",
                   "games/cs/hl",
                   "%/games/cs/hl",
                   "-game cstrike +connect cs1.tarnhold.example:27015",
                   {"-game", "cstrike", "+connect", "cs1.tarnhold.example:27015"},
                   "%/games/cs"},
        LaunchCase{"runs_of_blanks",
                   "games/hl",
                   "%/games/hl",
                   "  -game   cstrike\t\t+connect  ",
                   {"-game", "cstrike", "+connect"},
                   "%/games"},
        LaunchCase{"empty_parameters", "games/ventrilo", "%/games/ventrilo", "", {}, "%/games"},
        LaunchCase{"blank_parameters", "games/ventrilo", "%/games/ventrilo", "   ", {}, "%/games"},
        LaunchCase{"password_with_blanks_is_several_words",
                   "games/hl",
                   "%/games/hl",
                   "+connect h:27101 +password my secret pw",
                   {"+connect", "h:27101", "+password", "my", "secret", "pw"},
                   "%/games"},
        LaunchCase{"empty_password_adds_nothing",
                   "games/hl",
                   "%/games/hl",
                   "+connect h:27101 +password ",
                   {"+connect", "h:27101", "+password"},
                   "%/games"},
        LaunchCase{"quotes_are_plain_characters",
                   "games/hl",
                   "%/games/hl",
                   "+password \"a b\"",
                   {"+password", "\"a", "b\""},
                   "%/games"},
        LaunchCase{"shell_syntax_is_plain_text",
                   "games/hl",
                   "%/games/hl",
                   "$(touch pwned); `touch pwned` | rm * > x",
                   {"$(touch", "pwned);", "`touch", "pwned`", "|", "rm", "*", ">", "x"},
                   "%/games"},
        LaunchCase{"blanks_and_accents_in_the_folder",
                   "Hry a věci/Čeština/ut",
                   "%/Hry a věci/Čeština/ut",
                   "ut.tarnhold.example:7777",
                   {"ut.tarnhold.example:7777"},
                   "%/Hry a věci/Čeština"},
        LaunchCase{"relative_path_from_our_folder",
                   "elsewhere/games/hl",
                   "games/hl",
                   "x",
                   {"x"},
                   "%/elsewhere/games"},
        LaunchCase{"bare_name_from_path_runs_in_our_folder",
                   "bin/vorbix_game",
                   "vorbix_game",
                   "+connect a:1",
                   {"+connect", "a:1"},
                   "."}),
    [](const ::testing::TestParamInfo<LaunchCase> &tested) { return tested.param.label; });

// The program path is compared as plain text, so the launcher has to start the file under the very
// path it was given. The outcome is not looked at here; a launch that failed would show up as a
// missing record.
TEST_F(LaunchTest, ProgramIsTheGivenFile) {
    installRecorder(at("games/hl"));
    ProcessLauncher().LaunchExecutable(at("games/hl"), "a");
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, at("games/hl"));
}

// Without a third argument the file gets no execute bit, which several tests rely on to get
// NotExecutable. The permissions replace the old ones entirely; a file left without WriteOwner
// normally has to be removed before it can be written again.
void writeFile(const QString &path, const QByteArray &bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    // Closing flushes the bytes and also matters for scripts and programs about to be started:
    // Linux refuses to execute a file that is still open for writing.
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// Each path that cannot start says why and starts nothing; a good launch right after
// it is the only record.
TEST_F(LaunchTest, UnstartablePathsSayWhyAndStartNothing) {
    installRecorder(at("games/hl"));
    // It has a valid shebang but no execute bit, so the permissions and not the content must
    // decide the outcome. If it were run from its own folder, it would create games/pwned.
    writeFile(at("games/readme.txt"), "#!/bin/sh\ntouch pwned\n");
    // Blank paths and the word "cesta" count as no choice at all, not as a missing file. A folder
    // is reported as FileMissing, and so is "games/hl/", although games/hl exists: the trailing
    // separator makes it a folder's path.
    const std::pair<QString, LaunchOutcome> bad[] = {
        {"cesta", LaunchOutcome::PathNotChosen},
        {"", LaunchOutcome::PathNotChosen},
        {"   ", LaunchOutcome::PathNotChosen},
        {at("games/missing"), LaunchOutcome::FileMissing},
        {at("games/missing.exe"), LaunchOutcome::FileMissing},
        {at("games"), LaunchOutcome::FileMissing},
        {at("games/hl/"), LaunchOutcome::FileMissing},
        {at("games/readme.txt"), LaunchOutcome::NotExecutable},
    };
    ProcessLauncher launcher;
    // One launcher serves the whole loop, so a refused path must not spoil the launch after it.
    // The good launch gets the bad path as its parameters, which are plain words to it and must
    // not affect the outcome.
    for (const auto &[path, outcome] : bad) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(launcher.LaunchExecutable(path, "+connect a:1"), outcome);
        EXPECT_EQ(launcher.LaunchExecutable(at("games/hl"), path), LaunchOutcome::Started);
    }
    // Eight bad paths and eight good launches must give eight records. Checking the program of
    // each one then rules out that a record came from another file.
    const auto records = log.waitFor(std::size(bad));
    ASSERT_EQ(records.size(), std::size(bad));
    for (const RecorderRecord &record : records)
        EXPECT_EQ(record.program, at("games/hl"));
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned")));
}

// A native game started by a script of its own: the system runs its interpreter.
TEST_F(LaunchTest, ScriptWithAShebangRuns) {
    // The recorder sits beside the script as ut-bin. The script finds it through $0 and hands over
    // with exec and "$@", so the record proves that the path, the words and the working folder all
    // survive the extra step.
    installRecorder(at("games/ut/ut-bin"));
    writeFile(at("games/ut/ut"), "#!/bin/sh\nexec \"$(dirname \"$0\")/ut-bin\" \"$@\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ProcessLauncher().LaunchExecutable(at("games/ut/ut"), "ut.tarnhold.example:7777"),
              LaunchOutcome::Started);
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, QStringList{"ut.tarnhold.example:7777"});
    EXPECT_EQ(QDir(records[0].cwd).canonicalPath(), QDir(at("games/ut")).canonicalPath());
}

// Marked executable but no program the system can run: no shell steps in.
TEST_F(LaunchTest, FileTheSystemCannotRunIsRefused) {
    // The execute bit gets this file past the NotExecutable check, but without a shebang or a
    // binary format the system cannot execute it. Some ways of starting programs, such as execvp,
    // then retry with /bin/sh, which would run the touch; the launcher must answer Refused
    // instead.
    writeFile(at("games/broken"), "touch pwned\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ProcessLauncher().LaunchExecutable(at("games/broken"), ""), LaunchOutcome::Refused);
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned")));
}

// ---- Windows programs ------------------------------------------------------------

struct PlanCase {
    const char *label;
    const char *path; // "%" stands for the temporary folder
    const char *wine; // the player's choice; empty: "wine" from PATH
    LaunchOutcome outcome;
    // For outcomes other than Started, the program, arguments and prefix are expected to be empty,
    // so a failed plan carries nothing that could be run by mistake.
    const char *program;
    QStringList arguments;
    const char *prefix;
};

// A world of files: a native game, Windows games in and out of a Wine prefix, a
// folder that only looks like a prefix, a wine in bin/ (first in PATH) and one the
// player put elsewhere.
class PlanTest : public LaunchTest, public ::testing::WithParamInterface<PlanCase> {
protected:
    // The base SetUp goes first because it checks the temporary folder that the files below are
    // written to and puts its bin folder into PATH, where planLaunch looks for wine.
    void SetUp() override {
        LaunchTest::SetUp();
        const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // The text inside is no real program. That is enough here because these tests compare
        // plans and start nothing; the execute bit is what counts.
        for (const char *file : {"bin/wine", "opt/wine-8/bin/wine64", "games/ut/ut-bin"})
            writeFile(at(file), "a program", exec);
        // None of these gets an execute bit. The Windows programs must be accepted all the same,
        // as Wine reads them, whereas notes.txt must end as NotExecutable.
        for (const char *file :
             {"games/hl.exe", "games/UT2004.EXE", "games/Setup.Com", "games/start.bat",
              "Wine hry – č/drive_c/Hry a věci/Call of Duty/CoDMP.exe",
              "fake/drive_c/avp2/lithtech.exe", "games/notes.txt"})
            writeFile(at(file), "MZ");
        // This registry file beside drive_c is what makes the folder a Wine prefix. The fake
        // folder has a drive_c but no system.reg, so its game is planned with an empty prefix.
        writeFile(at("Wine hry – č/system.reg"), "WINE REGISTRY Version 2\n");
        writeFile(at("games/start-ut.sh"), "#!/bin/sh\n", exec);
        QDir().mkpath(at("fake/drive_c"));
    }
};

TEST_P(PlanTest, StartsAsThePlatformOpensTheFile) {
    const PlanCase &c = GetParam();
    const auto expand = [this](const char *text) {
        return QString::fromUtf8(text).replace('%', dir.path());
    };
    QStringList arguments;
    for (const QString &argument : c.arguments)
        arguments << QString(argument).replace('%', dir.path());

    const LaunchPlan plan = games::planLaunch(expand(c.path), "+connect h:1", expand(c.wine));

    EXPECT_EQ(plan.outcome, c.outcome);
    EXPECT_EQ(plan.program, expand(c.program));
    EXPECT_EQ(plan.arguments, arguments);
    EXPECT_EQ(plan.winePrefix, expand(c.prefix));
}

// A chosen wine is trimmed, so " wine " is looked up in PATH as "wine". A choice that cannot be
// used gives WineMissing and does not fall back to bin/wine, though that exists in these cases.
// The game's own file is judged first: a missing cod.exe gives FileMissing even when the chosen
// wine is missing too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(PlanCase{"native_game_directly",
                               "%/games/ut/ut-bin",
                               "",
                               LaunchOutcome::Started,
                               "%/games/ut/ut-bin",
                               {"+connect", "h:1"},
                               ""},
                      PlanCase{"exe_through_wine_from_path",
                               "%/games/hl.exe",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/games/hl.exe", "+connect", "h:1"},
                               ""},
                      PlanCase{"suffix_in_any_case",
                               "%/games/UT2004.EXE",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/games/UT2004.EXE", "+connect", "h:1"},
                               ""},
                      PlanCase{"com_program",
                               "%/games/Setup.Com",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/games/Setup.Com", "+connect", "h:1"},
                               ""},
                      PlanCase{"batch_file",
                               "%/games/start.bat",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/games/start.bat", "+connect", "h:1"},
                               ""},
                      PlanCase{"inside_a_prefix_with_blanks_and_czech_letters",
                               "%/Wine hry – č/drive_c/Hry a věci/Call of Duty/CoDMP.exe",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/Wine hry – č/drive_c/Hry a věci/Call of Duty/CoDMP.exe",
                                "+connect", "h:1"},
                               "%/Wine hry – č"},
                      PlanCase{"script_with_a_shebang",
                               "%/games/start-ut.sh",
                               "",
                               LaunchOutcome::Started,
                               "%/games/start-ut.sh",
                               {"+connect", "h:1"},
                               ""},
                      PlanCase{"drive_c_alone_is_no_prefix",
                               "%/fake/drive_c/avp2/lithtech.exe",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/fake/drive_c/avp2/lithtech.exe", "+connect", "h:1"},
                               ""},
                      PlanCase{"chosen_wine_by_path",
                               "%/games/hl.exe",
                               "%/opt/wine-8/bin/wine64",
                               LaunchOutcome::Started,
                               "%/opt/wine-8/bin/wine64",
                               {"%/games/hl.exe", "+connect", "h:1"},
                               ""},
                      PlanCase{"chosen_wine_by_name",
                               "%/games/hl.exe",
                               " wine ",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/games/hl.exe", "+connect", "h:1"},
                               ""},
                      PlanCase{"chosen_wine_missing",
                               "%/games/hl.exe",
                               "%/opt/wine-9/bin/wine",
                               LaunchOutcome::WineMissing,
                               "",
                               {},
                               ""},
                      PlanCase{"chosen_wine_not_in_path",
                               "%/games/hl.exe",
                               "wine-staging",
                               LaunchOutcome::WineMissing,
                               "",
                               {},
                               ""},
                      PlanCase{"chosen_wine_not_a_program",
                               "%/games/hl.exe",
                               "%/games/notes.txt",
                               LaunchOutcome::WineMissing,
                               "",
                               {},
                               ""},
                      PlanCase{"missing_exe_needs_no_wine",
                               "%/games/cod.exe",
                               "%/opt/none",
                               LaunchOutcome::FileMissing,
                               "",
                               {},
                               ""},
                      PlanCase{"windows_game_not_marked_executable_is_fine",
                               "%/games/hl.exe",
                               "",
                               LaunchOutcome::Started,
                               "%/bin/wine",
                               {"%/games/hl.exe", "+connect", "h:1"},
                               ""},
                      PlanCase{"other_file_not_executable",
                               "%/games/notes.txt",
                               "",
                               LaunchOutcome::NotExecutable,
                               "",
                               {},
                               ""}),
    [](const ::testing::TestParamInfo<PlanCase> &tested) { return tested.param.label; });

// The player's wine (here a recorder) gets the Windows program first, then the words,
// in the game's folder, with the game's prefix.
TEST_F(LaunchTest, ChosenWineRunsTheGameInItsPrefix) {
    // The recorder takes Wine's place, so its log shows what Wine itself would receive: its
    // arguments, its folder and its WINEPREFIX.
    installRecorder(at("opt/wine"));
    const QString game = at("pfx/drive_c/Games/CoD2/CoD2MP_s.exe");
    writeFile(game, "MZ");
    writeFile(at("pfx/system.reg"), "WINE REGISTRY Version 2\n");
    // Set to a different folder on purpose: finding pfx in the record proves that the game's
    // prefix replaced an inherited value, not merely filled a gap.
    qputenv("WINEPREFIX", QFile::encodeName(at("elsewhere")));

    const LaunchOutcome outcome =
        ProcessLauncher([this] {
            // The launcher gets the wine path through a function, not as a fixed string.
            return at("opt/wine");
        }).LaunchExecutable(game, "+connect cod2.tarnhold.example:28980 +password ab cd");
    // TearDown does not restore WINEPREFIX, so it is cleared here, before the first ASSERT that
    // could leave the test early. The game has its own copy of the environment by now and is not
    // affected.
    qunsetenv("WINEPREFIX");

    EXPECT_EQ(outcome, LaunchOutcome::Started);
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, at("opt/wine"));
    EXPECT_EQ(records[0].args, (QStringList{game, "+connect", "cod2.tarnhold.example:28980",
                                            "+password", "ab", "cd"}));
    EXPECT_EQ(QDir(records[0].cwd).canonicalPath(),
              QDir(at("pfx/drive_c/Games/CoD2")).canonicalPath());
    EXPECT_EQ(records[0].winePrefix, at("pfx"));
}

// Outside a prefix the player's own WINEPREFIX stays as it is.
TEST_F(LaunchTest, GameOutsideAPrefixKeepsThePlayersWinePrefix) {
    // No wine is chosen in this test, so the launcher has to find this recorder through PATH.
    installRecorder(at("bin/wine"));
    writeFile(at("games/hl.exe"), "MZ");
    // The folder need not exist; the recorder just writes the value down. The game lies in games,
    // with no drive_c above it, so there is no prefix to put in its place.
    qputenv("WINEPREFIX", "/home/player/.wine-cs");
    const LaunchOutcome outcome = ProcessLauncher().LaunchExecutable(at("games/hl.exe"), "x");
    qunsetenv("WINEPREFIX");

    EXPECT_EQ(outcome, LaunchOutcome::Started);
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, (QStringList{at("games/hl.exe"), "x"}));
    EXPECT_EQ(records[0].winePrefix, "/home/player/.wine-cs");
}

// The same launcher is used twice without waiting in between, so a second launch must neither be
// refused nor replace the first, even for the same file.
TEST_F(LaunchTest, TwoLaunchesStartTwoGames) {
    installRecorder(at("voice/ts"));
    ProcessLauncher launcher;
    launcher.LaunchExecutable(at("voice/ts"), "");
    launcher.LaunchExecutable(at("voice/ts"), "");
    EXPECT_EQ(log.waitFor(2).size(), 2u);
}

// ---- the first seconds ---------------------------------------------------------

// What the launcher tells of a program's end within its first seconds, waiting at
// most waitMs for it; nothing when it was not told.
std::optional<EarlyEnd> startAndWatch(Launcher &launcher, const QString &path,
                                      const QString &parameters = QString(), int waitMs = 5000) {
    std::optional<EarlyEnd> told;
    QEventLoop loop;
    const LaunchOutcome outcome =
        launcher.LaunchExecutable(path, parameters, [&](const EarlyEnd &end) {
            told = end;
            loop.quit();
        });
    EXPECT_EQ(outcome, LaunchOutcome::Started) << path.toStdString();
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return told;
}

TEST_F(LaunchTest, AnEndWithinTheFirstSecondsIsTold) {
    struct Case {
        const char *label;
        const char *script;
        int status;
        int signal;
        bool failed;
    };
    // Exit status and signal are kept apart: "exit 1" gives status 1 and signal 0, while the shell
    // killing itself through $$ gives status 0 and SIGSEGV. Either one counts as failed; status 0
    // without a signal does not. The half-second case shows that the watch goes on after
    // LaunchExecutable has returned.
    const Case cases[] = {
        {"status 1", "#!/bin/sh\nexit 1\n", 1, 0, true},
        {"status 0, a launcher that handed over", "#!/bin/sh\nexit 0\n", 0, 0, false},
        {"killed by a signal", "#!/bin/sh\nkill -SEGV $$\n", 0, SIGSEGV, true},
        {"after half a second", "#!/bin/sh\nsleep 0.5\nexit 7\n", 7, 0, true},
    };
    ProcessLauncher launcher;
    for (const Case &c : cases) {
        writeFile(at("games/game"), c.script, QFile::ReadOwner | QFile::ExeOwner);
        const std::optional<EarlyEnd> told = startAndWatch(launcher, at("games/game"));
        // Must be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(told.has_value()) << c.label;
        EXPECT_EQ(told->exitStatus, c.status) << c.label;
        EXPECT_EQ(told->signal, c.signal) << c.label;
        EXPECT_EQ(told->failed(), c.failed) << c.label;
        EXPECT_FALSE(told->throughWine) << c.label;
        // The script was written without WriteOwner, so it is removed to let the next round create
        // it afresh under the same name.
        QFile::remove(at("games/game"));
    }
}

// Wine's own words come back with its end, and still reach our standard error; the
// game that Wine was asked to run and its words are as ever.
TEST_F(LaunchTest, WhatWineWroteComesWithItsEnd) {
    // A script in Wine's place writes two lines to standard error and fails. Its "$*" joins the
    // arguments with blanks, which makes the words it received visible in the captured output.
    writeFile(at("opt/wine"),
              "#!/bin/sh\necho \"args: $*\" >&2\n"
              "echo 'it looks like wine32 is missing, you should install it.' >&2\n"
              "exit 1\n",
              QFile::ReadOwner | QFile::ExeOwner);
    writeFile(at("games/hl.exe"), "MZ");
    ProcessLauncher launcher([this] { return at("opt/wine"); });

    const std::optional<EarlyEnd> told =
        startAndWatch(launcher, at("games/hl.exe"), "+connect a:1");

    ASSERT_TRUE(told.has_value());
    EXPECT_TRUE(told->throughWine);
    EXPECT_EQ(told->exitStatus, 1);
    // Compared byte for byte, newlines included. The first line must hold the game's path followed
    // by "+connect a:1", which also shows the order in which Wine got them.
    EXPECT_EQ(told->wineOutput, "args: " + QFile::encodeName(at("games/hl.exe")) +
                                    " +connect a:1\nit looks like wine32 is missing, you should "
                                    "install it.\n");
}

// Debian's 64-bit loader alone gives up on a 32-bit program and ends with status 0 on
// some machines: what it wrote makes that a failed start.
TEST_F(LaunchTest, AWineThatGaveUpWithStatusZeroFailed) {
    writeFile(at("opt/wine"),
              "#!/bin/sh\n"
              "echo '0108:err:module:load_wow64_ntdll failed to load "
              "L\"\\\\??\\\\C:\\\\windows\\\\syswow64\\\\ntdll.dll\" error c0000135' >&2\n"
              "echo '0108:err:virtual:virtual_setup_exception stack overflow' >&2\n"
              "exit 0\n",
              QFile::ReadOwner | QFile::ExeOwner);
    writeFile(at("games/hl.exe"), "MZ");
    ProcessLauncher launcher([this] { return at("opt/wine"); });

    const std::optional<EarlyEnd> told = startAndWatch(launcher, at("games/hl.exe"));

    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->exitStatus, 0);
    EXPECT_TRUE(told->failed());
    EXPECT_EQ(earlyEndReason(*told).english.left(35), "This is a 32-bit Windows program, a");
}

// The window's deadline is counted from the start, in whole milliseconds rounded up,
// so that a timer set to what is left never ends it early.
TEST(EarlyEndWindow, WhatIsLeftCountsFromTheStart) {
    using namespace std::chrono_literals;
    const EarlyEndClock::time_point started{1000s};
    struct Case {
        EarlyEndClock::duration sinceStart;
        std::chrono::milliseconds left;
    };
    const Case cases[] = {
        {0s, 15000ms}, {2s, 13000ms},  {14900ms, 100ms}, {14999500us, 1ms}, {15s, 0ms},
        {20s, 0ms},    {-1s, 16000ms}, {1us, 15000ms},   {14999ms, 1ms},    {14999999999ns, 1ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::chrono::duration<double>(c.sinceStart).count());
        EXPECT_EQ(earlyEndWindowLeft(started, started + c.sinceStart), c.left);
    }
}

// A program that fails just before the window's end is told all the same.
TEST_F(LaunchTest, AnEndNearTheWindowsEndIsTold) {
    writeFile(at("games/game"), "#!/bin/sh\nsleep 14.8\nexit 3\n",
              QFile::ReadOwner | QFile::ExeOwner);
    ProcessLauncher launcher;

    const std::optional<EarlyEnd> told = startAndWatch(launcher, at("games/game"), {}, 20000);

    ASSERT_TRUE(told.has_value()) << "the end at 14.8 s went untold";
    EXPECT_EQ(told->exitStatus, 3);
    EXPECT_TRUE(told->failed());
}

// The game outlives the watch: nothing of ours stops it, and the launcher returns at
// once while it runs.
TEST_F(LaunchTest, AGameThatRunsOnIsNeitherToldNorHeld) {
    // The game leaves its proof after two seconds, in the file named by its first word. That path
    // is passed as parameters and split at blanks, so it stays one word just as long as the
    // temporary folder's path has none.
    writeFile(at("games/game"), "#!/bin/sh\nsleep 2\necho ran > \"$1\"\n",
              QFile::ReadOwner | QFile::ExeOwner);
    // Declared outside the inner block because the callback refers to it and the launcher is
    // destroyed at the end of that block.
    bool told = false;
    {
        // The launcher goes away while the game is still asleep, so a destructor that killed its
        // child or waited for it would show in this test.
        ProcessLauncher launcher;
        ASSERT_EQ(launcher.LaunchExecutable(at("games/game"), at("ran.txt"),
                                            [&](const EarlyEnd &end) { told = end.failed(); }),
                  LaunchOutcome::Started);
    }
    QEventLoop loop;
    // Leaves 1.5 seconds beyond the game's two-second sleep, and keeps events running so that a
    // late callback would have its chance to arrive.
    QTimer::singleShot(3500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(told);
    QFile ran(at("ran.txt"));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the game did not run to its end";
    EXPECT_EQ(ran.readAll(), "ran\n");
}

// ---- what a started program gets of ours -----------------------------------------

// Descriptors as the client holds them, none closed on exec: the web engine's shared
// memory and its IPC socket, the client's log, a pipe.
class HeldDescriptors {
public:
    explicit HeldDescriptors(const QString &logPath) {
        fds_.push_back(memfd_create("vorbix-test-shared-memory", 0));
        int pair[2];
        socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair);
        fds_.insert(fds_.end(), {pair[0], pair[1]});
        fds_.push_back(::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT, 0600));
        int ends[2];
        pipe(ends);
        fds_.insert(fds_.end(), {ends[0], ends[1]});
    }
    ~HeldDescriptors() {
        for (int fd : fds_)
            ::close(fd);
    }
    HeldDescriptors(const HeldDescriptors &) = delete;
    HeldDescriptors &operator=(const HeldDescriptors &) = delete;

    bool allOpen() const {
        return std::all_of(fds_.begin(), fds_.end(), [](int fd) { return fd > STDERR_FILENO; });
    }

private:
    std::vector<int> fds_;
};

// What one of our descriptors names, as the recorder writes it down for its own.
QString descriptorTarget(int fd) {
    char target[4096];
    const ssize_t length = readlink(
        QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
    return QString::fromLocal8Bit(target, length > 0 ? length : 0);
}

// A game, a Windows game through Wine and a browser get our standard input, output and
// error (Wine's standard error is its pipe to us), nothing else.
TEST_F(LaunchTest, AStartedProgramGetsOnlyTheStandardThree) {
    installRecorder(at("games/hl"));
    installRecorder(at("opt/wine"));
    installRecorder(at("bin/xdg-open"));
    writeFile(at("games/hl.exe"), "MZ");
    const HeldDescriptors held(at("client.log"));
    ASSERT_TRUE(held.allOpen());

    EXPECT_EQ(ProcessLauncher().LaunchExecutable(at("games/hl"), "native"), LaunchOutcome::Started);
    EXPECT_EQ(ProcessLauncher([this] {
                  return at("opt/wine");
              }).LaunchExecutable(at("games/hl.exe"), "wine"),
              LaunchOutcome::Started);
    DesktopBrowserOpener().open(QUrl("http://127.0.0.1:8080/browser"));

    const auto records = log.waitFor(3);
    ASSERT_EQ(records.size(), 3u);
    for (const RecorderRecord &record : records) {
        const QString started = record.args.last();
        EXPECT_EQ(record.descriptors.keys(), (QList<int>{0, 1, 2})) << started.toStdString();
        EXPECT_EQ(record.descriptors.value(0), descriptorTarget(0)) << started.toStdString();
        EXPECT_EQ(record.descriptors.value(1), descriptorTarget(1)) << started.toStdString();
        if (started == "wine")
            EXPECT_TRUE(record.descriptors.value(2).startsWith("pipe:")) << "Wine's errors";
        else
            EXPECT_EQ(record.descriptors.value(2), descriptorTarget(2)) << started.toStdString();
    }
}

// Our standard error swapped for a pipe of the test's, put back afterwards.
class StandardErrorSwap {
public:
    StandardErrorSwap() {
        if (pipe2(ends_, O_CLOEXEC) != 0)
            ends_[0] = ends_[1] = -1;
        fcntl(ends_[0], F_SETFL, O_NONBLOCK);
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(ends_[1], STDERR_FILENO);
    }
    ~StandardErrorSwap() {
        dup2(saved_, STDERR_FILENO);
        for (int fd : {saved_, ends_[0], ends_[1]})
            ::close(fd);
    }
    StandardErrorSwap(const StandardErrorSwap &) = delete;
    StandardErrorSwap &operator=(const StandardErrorSwap &) = delete;

    bool valid() const { return ends_[0] >= 0 && saved_ >= 0; }

    // What reached the pipe until it holds expected, waiting at most a few seconds.
    QByteArray readUntil(const QByteArray &expected) {
        QByteArray got;
        char buffer[4096];
        pollfd readable{ends_[0], POLLIN, 0};
        while (!got.contains(expected) && poll(&readable, 1, 5000) > 0) {
            const ssize_t count = ::read(ends_[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            got.append(buffer, count);
        }
        return got;
    }

private:
    int ends_[2];
    int saved_ = -1;
};

TEST_F(LaunchTest, WhatWineWritesReachesOurStandardError) {
    writeFile(at("opt/wine"), "#!/bin/sh\necho 'err:module:import_dll Library d3dx9_43.dll' >&2\n",
              QFile::ReadOwner | QFile::ExeOwner);
    writeFile(at("games/hl.exe"), "MZ");
    ProcessLauncher launcher([this] { return at("opt/wine"); });
    StandardErrorSwap standardError;
    ASSERT_TRUE(standardError.valid());

    ASSERT_TRUE(startAndWatch(launcher, at("games/hl.exe")).has_value());

    EXPECT_EQ(standardError.readUntil("d3dx9_43.dll\n"),
              "err:module:import_dll Library d3dx9_43.dll\n");
}

// A Wine that floods its standard error while ours is a pipe nobody reads: Wine writes
// all of it and ends, and the event loop keeps turning meanwhile. Run in a child of its
// own, as what our standard error holds back then is never read; an alarm ends a
// child that hangs.
void floodWhileNobodyReadsOurStandardError(const QString &wine, const QString &game) {
    alarm(45);
    ProcessLauncher launcher([wine] { return wine; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    StandardErrorSwap unread;
    const std::optional<EarlyEnd> told = startAndWatch(launcher, game, QString(), 30000);
    std::printf("told %d, status %d, ticks %d\n", told.has_value(), told ? told->exitStatus : -1,
                ticks);
    std::fflush(stdout);
    if (!told || told->exitStatus != 0)
        _exit(1);
    // 100 MB come in at least 1526 turns of 64 kB.
    _exit(ticks >= 100 ? 0 : 2);
}

TEST_F(LaunchTest, AWineThatFloodsItsOutputNeverHoldsTheClient) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile(at("opt/wine"), "#!/bin/sh\nhead -c 100000000 /dev/zero >&2 || exit 9\n",
              QFile::ReadOwner | QFile::ExeOwner);
    writeFile(at("games/hl.exe"), "MZ");
    EXPECT_EXIT(floodWhileNobodyReadsOurStandardError(at("opt/wine"), at("games/hl.exe")),
                ::testing::ExitedWithCode(0), "");
}

// Our standard error sent to a file, put back afterwards.
class StandardErrorToFile {
public:
    explicit StandardErrorToFile(const QString &path)
        : path_(path) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorToFile() {
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorToFile(const StandardErrorToFile &) = delete;
    StandardErrorToFile &operator=(const StandardErrorToFile &) = delete;

    // What reached the file once it holds ending, waiting at most 30 s for it.
    QByteArray waitForEnding(const QByteArray &ending) const {
        QByteArray got;
        for (int turn = 0; turn < 1500 && !got.endsWith(ending); ++turn) {
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
            QFile file(path_);
            if (file.open(QIODevice::ReadOnly))
                got = file.readAll();
        }
        return got;
    }

private:
    QString path_;
    int saved_ = -1;
};

// A Wine that writes 3 MiB of messages: the first MiB reaches our standard error, the
// other two are dropped and said so in one line when its output ends. (A standard
// error slow to take the first MiB may drop some of it too: that is counted as well.)
TEST_F(LaunchTest, WinesOutputBeyondTheBoundIsDroppedAndCounted) {
    // 64 bytes: the first MiB ends with a whole message.
    const QByteArray message = "0024:fixme:d3d:wined3d_guess_card No card selected, guessed one\n";
    ASSERT_EQ(message.size(), 64);
    writeFile(at("opt/wine"), "#!/bin/sh\nyes '" + message.chopped(1) + "' | head -c 3145728 >&2\n",
              QFile::ReadOwner | QFile::ExeOwner);
    writeFile(at("games/hl.exe"), "MZ");
    ProcessLauncher launcher([this] { return at("opt/wine"); });
    QByteArray got;
    {
        const StandardErrorToFile standardError(at("stderr.txt"));
        ASSERT_TRUE(startAndWatch(launcher, at("games/hl.exe")).has_value());
        got = standardError.waitForEnding(" more bytes of Wine's output were dropped\n");
    }

    const qsizetype line = got.lastIndexOf("Vorbix: ");
    ASSERT_GE(line, 0) << "nothing said what was dropped";
    const QByteArray relayed = got.left(line);
    const QByteArray said = got.mid(line);
    ASSERT_TRUE(said.endsWith(" more bytes of Wine's output were dropped\n"))
        << said.left(200).toStdString();
    const qint64 dropped = said.mid(8, said.indexOf(' ', 8) - 8).toLongLong();
    EXPECT_LE(relayed.size(), 1048576);
    EXPECT_TRUE(relayed.startsWith(message));
    EXPECT_EQ(relayed.size() + dropped, 3145728);
    EXPECT_EQ(got.count("Vorbix: "), 1);
}

struct FolderCase {
    const char *path;
    const char *folder;
};

// Works on the text alone; none of these paths has to exist. The separator is kept, so "/hl" gives
// "/" and not an empty string. A bare name gives an empty folder, which fits the launch case where
// a program found through PATH runs in our own current folder.
TEST(WorkingFolder, PathUpToItsLastSeparator) {
    const FolderCase cases[] = {{"/games/cs/hl.exe", "/games/cs/"},
                                {"/hl", "/"},
                                {"games/hl", "games/"},
                                {"/games/cs/", "/games/cs/"},
                                {"hl.exe", ""},
                                {"cesta", ""},
                                {"", ""}};
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(workingFolderOf(c.path), c.folder);
    }
}

// ---- browser -------------------------------------------------------------------

TEST_F(LaunchTest, BrowserOpensOnlyWebAddresses) {
    installRecorder(at("bin/xdg-open"));
    const QStringList refused{"file:///etc/passwd",
                              "javascript:alert(1)",
                              "ftp://127.0.0.1/x",
                              "",
                              "http://",
                              "-new-window",
                              "mailto:a@b.example",
                              "chrome://settings",
                              "https://player:secret@forum.tarnhold.example/",
                              "http://player@127.0.0.1:8080/"};
    const QStringList opened{"http://127.0.0.1:8080/chat/", "HTTPS://forum.tarnhold.example/"};

    DesktopBrowserOpener browser;
    for (const QString &url : refused)
        browser.open(QUrl(url));
    for (const QString &url : opened)
        browser.open(QUrl(url));

    // Two browsers started one after the other may write their records in either order.
    QStringList got;
    for (const RecorderRecord &record : log.waitFor(opened.size()))
        got << record.args;
    got.sort();
    EXPECT_EQ(got, (QStringList{"http://127.0.0.1:8080/chat/", "https://forum.tarnhold.example/"}));
}

} // namespace
} // namespace vorbix
