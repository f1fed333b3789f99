// Launching real Windows programs: vorbix_recorder.exe stands in for a game and writes
// down the words its C runtime split from its command line, its program file and its
// working folder; vorbix_ending.exe stands in for a game that ends as it is told.

#include "common/launcher.h"
#include "tests/support/recorder_log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>

namespace vorbix {
namespace {

using testing::installRecorder;
using testing::RecorderLog;
using testing::RecorderRecord;

// A temporary world: programs in it, a recorder log, a current folder of its own and
// a PATH with our bin folder first. Everything is put back afterwards.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        savedCurrent = QDir::currentPath();
        qputenv("PATH", QFile::encodeName(native("bin")) + ';' + savedPath);
        QDir().mkpath(at("elsewhere"));
        ASSERT_TRUE(QDir::setCurrent(at("elsewhere")));
        log.exportToEnvironment();
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedCurrent);
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    QString at(const QString &relative) const { return dir.filePath(relative); }
    QString native(const QString &relative) const { return QDir::toNativeSeparators(at(relative)); }

    QTemporaryDir dir;
    RecorderLog log{dir.filePath("records.jsonl")};
    QByteArray savedPath;
    QString savedCurrent;
};

QString canonical(const QString &folder) {
    return QDir(folder).canonicalPath();
}

struct LaunchCase {
    const char *label;
    const char *program; // where the recorder is installed, under the temporary folder
    const char *path;    // what LaunchExecutable gets: "%" stands for the temporary folder
                         // as Windows writes it, "#" for its drive ("C:")
    const char *parameters;
    QStringList args; // what the game's C runtime gives it
    const char *cwd;  // its working folder; "%" as above, "." our own current folder
};

class Launch : public LaunchTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, GameGetsExactlyItsWordsInTheFolderOfItsPath) {
    const LaunchCase &c = GetParam();
    installRecorder(at(QString::fromUtf8(c.program)));
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString path =
        QString::fromUtf8(c.path).replace('%', folder).replace('#', folder.left(2));

    EXPECT_EQ(ProcessLauncher().LaunchExecutable(path, QString::fromUtf8(c.parameters)),
              LaunchOutcome::Started);

    const std::vector<RecorderRecord> records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, c.args);
    const QString cwd = QString::fromUtf8(c.cwd) == "."
                            ? QDir::currentPath()
                            : QString::fromUtf8(c.cwd).replace('%', folder);
    EXPECT_EQ(canonical(records[0].cwd), canonical(cwd));
    EXPECT_FALSE(QFileInfo::exists(at("elsewhere/pwned.txt"))) << "no shell may run the words";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Launch,
    ::testing::Values(
        LaunchCase{"join_parameters",
                   "games/cs/hl.exe",
                   "%\\games\\cs\\hl.exe",
                   "-game cstrike +connect cs1.tarnhold.example:27015",
                   {"-game", "cstrike", "+connect", "cs1.tarnhold.example:27015"},
                   "%\\games\\cs"},
        LaunchCase{"runs_of_blanks",
                   "games/hl.exe",
                   "%\\games\\hl.exe",
                   "  -game   cstrike\t\t+connect  ",
                   {"-game", "cstrike", "+connect"},
                   "%\\games"},
        LaunchCase{"empty_parameters", "games/ts.exe", "%\\games\\ts.exe", "", {}, "%\\games"},
        LaunchCase{"password_with_blanks_is_several_words",
                   "games/hl.exe",
                   "%\\games\\hl.exe",
                   "+connect h:27101 +password my secret pw",
                   {"+connect", "h:27101", "+password", "my", "secret", "pw"},
                   "%\\games"},
        LaunchCase{"quotes_are_plain_characters",
                   "games/hl.exe",
                   "%\\games\\hl.exe",
                   "+password \"a b\" \"\" \"",
                   {"+password", "\"a", "b\"", "\"\"", "\""},
                   "%\\games"},
        // Backslashes count for the C runtime only before a quote; each word still
        // arrives as written.
        LaunchCase{"backslashes_stay_as_written",
                   "games/hl.exe",
                   "%\\games\\hl.exe",
                   "C:\\Hry\\ \\\\server\\share\\ \"x\\\" a\\\\\"b x\"y\\ \\\\\\",
                   {"C:\\Hry\\", "\\\\server\\share\\", "\"x\\\"", "a\\\\\"b", "x\"y\\", "\\\\\\"},
                   "%\\games"},
        LaunchCase{"shell_syntax_is_plain_text",
                   "games/hl.exe",
                   "%\\games\\hl.exe",
                   "%PATH% & echo pwned > pwned.txt | ^x <y",
                   {"%PATH%", "&", "echo", "pwned", ">", "pwned.txt", "|", "^x", "<y"},
                   "%\\games"},
        LaunchCase{"blanks_and_accents_in_the_folder",
                   "Hry a věci/Čeština/ut.exe",
                   "%\\Hry a věci\\Čeština\\ut.exe",
                   "ut.tarnhold.example:7777",
                   {"ut.tarnhold.example:7777"},
                   "%\\Hry a věci\\Čeština"},
        LaunchCase{"slashes_of_both_kinds",
                   "games/cod/CoDMP.exe",
                   "%/games/cod\\CoDMP.exe",
                   "+connect a:1",
                   {"+connect", "a:1"},
                   "%\\games\\cod"},
        LaunchCase{"relative_path_from_our_folder",
                   "elsewhere/games/hl.exe",
                   "games\\hl.exe",
                   "x",
                   {"x"},
                   "%\\elsewhere\\games"},
        // The folder is the drive alone: its current folder, which is ours.
        LaunchCase{"drive_relative_path", "elsewhere/hl.exe", "#hl.exe", "x", {"x"}, "."},
        LaunchCase{"bare_name_from_path_runs_in_our_folder",
                   "bin/vorbix_game.exe",
                   "vorbix_game.exe",
                   "+connect a:1",
                   {"+connect", "a:1"},
                   "."}),
    [](const ::testing::TestParamInfo<LaunchCase> &tested) { return tested.param.label; });

TEST_F(LaunchTest, ProgramIsTheGivenFile) {
    installRecorder(at("games/hl.exe"));
    ProcessLauncher().LaunchExecutable(native("games/hl.exe"), "a");
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, native("games/hl.exe"));
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Each path that cannot start says why and starts nothing; a good launch right after
// it is the only record.
TEST_F(LaunchTest, UnstartablePathsSayWhyAndStartNothing) {
    installRecorder(at("games/hl.exe"));
    writeFile(at("games/readme.txt"), "@echo pwned > pwned.txt\r\n");
    const std::pair<QString, LaunchOutcome> bad[] = {
        {"cesta", LaunchOutcome::PathNotChosen},
        {"", LaunchOutcome::PathNotChosen},
        {"   ", LaunchOutcome::PathNotChosen},
        {native("games/missing.exe"), LaunchOutcome::FileMissing},
        {native("games"), LaunchOutcome::FileMissing},
        {native("games/hl.exe") + "\\", LaunchOutcome::FileMissing},
        {native("games/readme.txt"), LaunchOutcome::NotExecutable},
    };
    ProcessLauncher launcher;
    for (const auto &[path, outcome] : bad) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(launcher.LaunchExecutable(path, "+connect a:1"), outcome);
        EXPECT_EQ(launcher.LaunchExecutable(native("games/hl.exe"), path), LaunchOutcome::Started);
    }
    const auto records = log.waitFor(std::size(bad));
    ASSERT_EQ(records.size(), std::size(bad));
    for (const RecorderRecord &record : records)
        EXPECT_EQ(record.program, native("games/hl.exe"));
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned.txt")));
}

// Named like a program but none that Windows can run.
TEST_F(LaunchTest, FileTheSystemCannotRunIsRefused) {
    writeFile(at("games/broken.exe"), "MZ");
    EXPECT_EQ(ProcessLauncher().LaunchExecutable(native("games/broken.exe"), ""),
              LaunchOutcome::Refused);
}

// Windows starts a batch file through cmd.exe, which would read the words again: one
// runs with plain words, and none whose words cmd.exe would take for more is started.
TEST_F(LaunchTest, ABatchFileStartsOnlyWithPlainWords) {
    for (const char *name : {"games/start.bat", "games/Start.CMD"})
        writeFile(at(name), "@echo %* > \"%~dp0args.txt\"\r\n");
    const char *unsafe[] = {"a&echo>pwned.txt", "a|echo", "a>pwned.txt", "a<in", "a^&b",
                            "%PATH%",           "a!b",    "\"a",         "a\nb"};
    ProcessLauncher launcher;
    for (const char *name : {"games/start.bat", "games/Start.CMD"}) {
        SCOPED_TRACE(name);
        for (const char *word : unsafe)
            EXPECT_EQ(
                launcher.LaunchExecutable(native(name), "+password " + QString::fromUtf8(word)),
                LaunchOutcome::Refused)
                << word;
        EXPECT_EQ(launcher.LaunchExecutable(native(name), "+connect a:1 +password s3cr3t"),
                  LaunchOutcome::Started);
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(at("games/args.txt")) && !deadline.hasExpired())
            QThread::msleep(20);
        QThread::msleep(100);
        QFile args(at("games/args.txt"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        EXPECT_EQ(args.readAll(), "+connect a:1 +password s3cr3t \r\n");
        args.remove();
    }
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned.txt")));
}

TEST_F(LaunchTest, TwoLaunchesStartTwoGames) {
    installRecorder(at("voice/ts3client_win64.exe"));
    ProcessLauncher launcher;
    launcher.LaunchExecutable(native("voice/ts3client_win64.exe"), "");
    launcher.LaunchExecutable(native("voice/ts3client_win64.exe"), "");
    EXPECT_EQ(log.waitFor(2).size(), 2u);
}

// ---- the first seconds ---------------------------------------------------------

// What the launcher tells of a program's end within its first seconds, waiting at
// most waitMs for it; nothing when it was not told.
std::optional<EarlyEnd> startAndWatch(Launcher &launcher, const QString &path,
                                      const QString &parameters, int waitMs = 5000) {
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
        const char *parameters; // milliseconds, then the status
        int status;
        bool failed;
    };
    const Case cases[] = {
        {"status 1", "0 1", 1, true},
        {"status 0, a launcher that handed over", "0 0", 0, false},
        {"after half a second", "500 7", 7, true},
    };
    QDir().mkpath(at("games"));
    ASSERT_TRUE(QFile::copy(VORBIX_ENDING, at("games/game.exe")));
    ProcessLauncher launcher;
    for (const Case &c : cases) {
        const std::optional<EarlyEnd> told =
            startAndWatch(launcher, native("games/game.exe"), QString::fromLatin1(c.parameters));
        ASSERT_TRUE(told.has_value()) << c.label;
        EXPECT_EQ(told->exitStatus, c.status) << c.label;
        EXPECT_EQ(told->signal, 0) << c.label;
        EXPECT_EQ(told->failed(), c.failed) << c.label;
        EXPECT_FALSE(told->throughWine) << c.label;
    }
}

// The game outlives the watch: nothing of ours stops it, and the launcher returns at
// once while it runs.
TEST_F(LaunchTest, AGameThatRunsOnIsNeitherToldNorHeld) {
    QDir().mkpath(at("games"));
    ASSERT_TRUE(QFile::copy(VORBIX_ENDING, at("games/game.exe")));
    bool told = false;
    {
        ProcessLauncher launcher;
        ASSERT_EQ(launcher.LaunchExecutable(native("games/game.exe"), "2000 0 " + native("ran.txt"),
                                            [&](const EarlyEnd &end) { told = end.failed(); }),
                  LaunchOutcome::Started);
    }
    QEventLoop loop;
    QTimer::singleShot(3500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(told);
    QFile ran(at("ran.txt"));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << "the game did not run to its end";
    EXPECT_EQ(ran.readAll(), "ran\n");
}

// ---- the working folder ------------------------------------------------------------

struct FolderCase {
    const char *path;
    const char *folder;
};

TEST(WorkingFolder, PathUpToItsLastBackslashSlashOrColon) {
    const FolderCase cases[] = {{"C:\\Hry\\cs\\hl.exe", "C:\\Hry\\cs\\"},
                                {"C:hl.exe", "C:"},
                                {"D:\\hl.exe", "D:\\"},
                                {"C:", "C:"},
                                {"C:\\Hry\\", "C:\\Hry\\"},
                                {"C:/games/cs/hl.exe", "C:/games/cs/"},
                                {"games/cs\\hl.exe", "games/cs\\"},
                                {"games\\cs/hl.exe", "games\\cs/"},
                                {"\\\\server\\share\\hl.exe", "\\\\server\\share\\"},
                                {"/games/cs/hl.exe", "/games/cs/"},
                                {"hl.exe", ""},
                                {"cesta", ""},
                                {"", ""}};
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(workingFolderOf(c.path), c.folder);
    }
}

} // namespace
} // namespace vorbix
