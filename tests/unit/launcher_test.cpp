// Launching real programs: vorbix_recorder stands in for a game and writes down its
// arguments and working folder; a copy named xdg-open stands in for the browser.

#include "common/launcher.h"
#include "tests/support/recorder_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix {
namespace {

using testing::RecorderLog;
using testing::RecorderRecord;

// Copies the recorder to path, ready to run.
void installRecorder(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORBIX_RECORDER), path)) << path.toStdString();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeGroup | QFile::ExeOther));
}

// A temporary world: programs in it, a recorder log, a current folder of its own and
// a PATH with our bin folder first. Everything is put back afterwards.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        savedCurrent = QDir::currentPath();
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ':' + savedPath);
        QDir().mkpath(dir.filePath("elsewhere"));
        ASSERT_TRUE(QDir::setCurrent(dir.filePath("elsewhere")));
        log.exportToEnvironment();
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedCurrent);
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    QString at(const QString &relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    RecorderLog log{dir.filePath("records.jsonl")};
    QByteArray savedPath;
    QString savedCurrent;
};

struct LaunchCase {
    const char *label;
    const char *program; // where the recorder is installed, under the temporary folder
    const char *path;    // what LaunchExecutable gets; "%" stands for the temporary folder
    const char *parameters;
    QStringList args; // what the game receives
    const char *cwd;  // its working folder; "%" as above, "." our own current folder
};

class Launch : public LaunchTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, GameGetsTheWordsAndItsOwnFolder) {
    const LaunchCase &c = GetParam();
    installRecorder(at(QString::fromUtf8(c.program)));
    const QString path = QString::fromUtf8(c.path).replace('%', dir.path());

    ProcessLauncher().LaunchExecutable(path, QString::fromUtf8(c.parameters));

    const std::vector<RecorderRecord> records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, c.args);
    const QString cwd = QString::fromUtf8(c.cwd) == "."
                            ? QDir::currentPath()
                            : QString::fromUtf8(c.cwd).replace('%', dir.path());
    EXPECT_EQ(QDir(records[0].cwd).canonicalPath(), QDir(cwd).canonicalPath());
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned"))) << "no shell may run the parameters";
}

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

TEST_F(LaunchTest, ProgramIsTheGivenFile) {
    installRecorder(at("games/hl"));
    ProcessLauncher().LaunchExecutable(at("games/hl"), "a");
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, at("games/hl"));
}

// Each bad path starts nothing and reports nothing; a good launch right after it is
// the only record.
TEST_F(LaunchTest, UnstartablePathsStartNothing) {
    installRecorder(at("games/hl"));
    QFile plain(at("games/readme.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\ntouch pwned\n");
    plain.close();

    const QStringList bad{
        "cesta",        "", "   ", at("games/missing.exe"), at("games"), at("games/readme.txt"),
        at("games/hl/")};
    ProcessLauncher launcher;
    for (const QString &path : bad) {
        SCOPED_TRACE(path.toStdString());
        launcher.LaunchExecutable(path, "+connect a:1");
        launcher.LaunchExecutable(at("games/hl"), path);
    }
    const auto records = log.waitFor(bad.size());
    ASSERT_EQ(records.size(), std::size_t(bad.size()));
    for (const RecorderRecord &record : records)
        EXPECT_EQ(record.program, at("games/hl"));
    EXPECT_FALSE(QFileInfo::exists(at("games/pwned")));
}

TEST_F(LaunchTest, TwoLaunchesStartTwoGames) {
    installRecorder(at("voice/ts"));
    ProcessLauncher launcher;
    launcher.LaunchExecutable(at("voice/ts"), "");
    launcher.LaunchExecutable(at("voice/ts"), "");
    EXPECT_EQ(log.waitFor(2).size(), 2u);
}

struct FolderCase {
    const char *path;
    const char *folder;
};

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
    const QStringList refused{
        "file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "", "http://",
        "-new-window",        "mailto:a@b.example",  "chrome://settings"};
    const QStringList opened{"http://127.0.0.1:8080/chat/", "HTTPS://forum.tarnhold.example/"};

    DesktopBrowserOpener browser;
    for (const QString &url : refused)
        browser.open(QUrl(url));
    for (const QString &url : opened)
        browser.open(QUrl(url));

    const auto records = log.waitFor(opened.size());
    ASSERT_EQ(records.size(), std::size_t(opened.size()));
    EXPECT_EQ(records[0].args, QStringList{"http://127.0.0.1:8080/chat/"});
    EXPECT_EQ(records[1].args, QStringList{"https://forum.tarnhold.example/"});
}

} // namespace
} // namespace vorbix
