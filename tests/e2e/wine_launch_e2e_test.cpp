// Windows games started through real Wine: a Windows stand-in, inside a Wine prefix
// of its own and outside any, records its arguments, folder and prefix as it saw
// them. One test clicks a join button of the real Vorbix; one uses Vorbix --join.

#include "common/games/game_records.h"
#include "common/launcher.h"
#include "common/program_file.h"
#include "site/fake_home.h"
#include "tests/e2e/client_e2e.h"
#include "tests/support/recorder_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;
using testing::RecorderRecord;

// One real prefix for all tests, made on first use (Wine takes half a minute for it),
// in a folder whose name holds blanks and non-ASCII letters.
struct SharedPrefix {
    static QString path() {
        static TestWinePrefix shared(QStringLiteral("Hry pod Wine – č"));
        return shared.path();
    }
};

void installGame(const QString &path, const char *program = VORBIX_WINDOWS_RECORDER) {
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(program, path));
}

void expectPrefixMade() {
    ASSERT_TRUE(QFileInfo(SharedPrefix::path() + "/system.reg").isFile())
        << "wineboot made no prefix";
}

class WineLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        expectPrefixMade();
        log.exportToEnvironment();
        qputenv("WINEDEBUG", "-all");
    }
    void TearDown() override {
        qunsetenv(RecorderLog::EnvironmentVariable);
        qunsetenv("WINEDEBUG");
        qunsetenv("WINEPREFIX");
    }

    QTemporaryDir records;
    RecorderLog log{records.filePath("records.jsonl")};
};

// Outside a prefix the game runs from Wine's view of the Unix folders, in the prefix
// that the player's environment names.
TEST_F(WineLaunchTest, GameOutsideAPrefixUsesThePlayersPrefix) {
    const QString game = records.filePath("hry/UT2004/System/UT2004.EXE");
    installGame(game);
    qputenv("WINEPREFIX", QFile::encodeName(SharedPrefix::path()));

    EXPECT_EQ(ProcessLauncher().LaunchExecutable(game, "ut.tarnhold.example:8778"),
              LaunchOutcome::Started);

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, QStringList{"ut.tarnhold.example:8778"});
    EXPECT_EQ(got[0].cwd.toUpper(),
              QString("Z:" + records.filePath("hry/UT2004/System")).replace('/', '\\').toUpper());
    EXPECT_EQ(got[0].winePrefix, SharedPrefix::path());
}

// The whole way from the desktop's menu: Vorbix --join reads the path from data.dat and
// the game starts through Wine in its prefix.
TEST_F(WineLaunchTest, JoinCommandStartsTheWindowsGame) {
    const QString app = records.filePath("app");
    QDir().mkpath(app);
    ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
    QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
    const QString game = SharedPrefix::path() + "/drive_c/Games/CoD2/CoD2MP_s.exe";
    installGame(game);
    writeFile(app + "/site.ini", "[Site]\r\nCod2Host=cod2.tarnhold.example\r\n");
    writeFile(app + "/data.dat", "[Setting]\r\ncod213loc=" + game.toUtf8() + "\r\n");

    QProcess vorbix;
    vorbix.start(app + "/Vorbix", {"--join", "COD2 v1.3 RENT", "--password", "heslo"});
    ASSERT_TRUE(vorbix.waitForFinished(60000));
    EXPECT_EQ(vorbix.exitCode(), 0) << vorbix.readAllStandardError().toStdString();

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args,
              (QStringList{"+connect", "cod2.tarnhold.example:28980", "+password", "heslo"}));
    EXPECT_EQ(got[0].cwd, "C:\\Games\\CoD2");
    EXPECT_EQ(got[0].winePrefix, SharedPrefix::path());
}

// A path carried over from Windows in data.dat, in its own letter case: the drive
// names the player's prefix, the game starts there, and data.dat keeps the path.
TEST_F(WineLaunchTest, JoinCommandStartsAGameFromAWindowsPath) {
    const QString app = records.filePath("app");
    QDir().mkpath(app);
    ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
    QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
    installGame(SharedPrefix::path() + "/drive_c/Hry/Call of Duty 2/CoD2MP_s.exe");
    writeFile(app + "/site.ini", "[Site]\r\nCod2Host=cod2.tarnhold.example\r\n");
    const QByteArray dataDat = "[Setting]\r\ncod213loc=C:\\HRY\\call of duty 2\\CoD2MP_S.EXE\r\n";
    writeFile(app + "/data.dat", dataDat);
    qputenv("WINEPREFIX", QFile::encodeName(SharedPrefix::path()));

    QProcess vorbix;
    vorbix.start(app + "/Vorbix", {"--join", "CoD2 1.3 No fog"});
    ASSERT_TRUE(vorbix.waitForFinished(60000));
    EXPECT_EQ(vorbix.exitCode(), 0) << vorbix.readAllStandardError().toStdString();

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].program, "C:\\Hry\\Call of Duty 2\\CoD2MP_s.exe");
    EXPECT_EQ(got[0].args, (QStringList{"+connect", "cod2.tarnhold.example:28970"}));
    EXPECT_EQ(got[0].cwd, "C:\\Hry\\Call of Duty 2");
    EXPECT_EQ(got[0].winePrefix, SharedPrefix::path());
    EXPECT_EQ(readFile(app + "/data.dat"), dataDat);
}

// A Lutris game starts with the Wine build and the prefix that its YAML names: here a
// wrapper of the system's Wine that notes it ran, and the shared real prefix.
TEST_F(WineLaunchTest, LutrisGameStartsWithItsOwnWineBuildAndPrefix) {
    const QString home = records.filePath("home");
    testing::FakeHome fake(home);
    const QString build = ".local/share/lutris/runners/wine/wine-wrapper/bin/wine";
    fake.write(build, "#!/bin/sh\necho \"$0\" >> \"" + records.filePath("wrapper.log").toUtf8() +
                          "\"\nexec wine \"$@\"\n");
    fake.makeExecutable(build);
    const QString game = SharedPrefix::path() + "/drive_c/Lutris/UT2004/System/UT2004.exe";
    installGame(game);
    fake.layOutLutrisGame({"Unreal Tournament 2004", "unreal-tournament-2004-1", "wine",
                           SharedPrefix::path(), game, SharedPrefix::path(), "wine-wrapper"});

    games::GameRecords gameRecords(games::Places{home, {}, {}});
    ProcessLauncher launcher(
        {}, [&gameRecords](const QString &file) { return gameRecords.ownerOf(file); });
    EXPECT_EQ(launcher.LaunchExecutable(game, "ut.tarnhold.example:8778"), LaunchOutcome::Started);

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].program, "C:\\Lutris\\UT2004\\System\\UT2004.exe");
    EXPECT_EQ(got[0].args, QStringList{"ut.tarnhold.example:8778"});
    EXPECT_EQ(got[0].cwd, "C:\\Lutris\\UT2004\\System");
    EXPECT_EQ(got[0].winePrefix, SharedPrefix::path());
    EXPECT_EQ(readFile(records.filePath("wrapper.log")), fake.at(build).toUtf8() + "\n");
}

constexpr QPoint JoinFirstRow{130 + 3, 112 + 10}; // Image14, left of its "JOINING..." panel

// A person's click on the first row's join button in the real client: Counter-Strike
// in a prefix, in folders with blanks and Czech letters.
class WineJoinEndToEnd : public ClientEndToEnd {
protected:
    void SetUp() override {
        expectPrefixMade();
        ClientEndToEnd::SetUp();
        writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
        writeSiteIni(startSite(), "CsHostA=cs-a.e2e.test\n");
        prepareGame(game);
        log.exportToEnvironment();
        qputenv("WINEDEBUG", "-all");
    }
    void TearDown() override {
        ClientEndToEnd::TearDown();
        qunsetenv(RecorderLog::EnvironmentVariable);
        qunsetenv("WINEDEBUG");
    }

    // Row 1 starts path; more goes into data.dat after the settings (a [Wine] choice).
    void prepareGame(const QString &path, const char *program = VORBIX_WINDOWS_RECORDER,
                     const QByteArray &more = QByteArray()) {
        installGame(path, program);
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" + path.toUtf8() +
                                           "\r\n[Sounds]\r\nenabled=0\r\n" + more);
    }

    // The client's main window, the news window moved off the join buttons.
    QString startAndShow() {
        startClient();
        const QString main = waitForWindow(MainTitle, 60000);
        const QString news = waitForWindow(QStringLiteral("Tarnhold - Novinky / News"));
        if (!news.isEmpty())
            xdotool({"windowmove", news, "760", "600"});
        QThread::msleep(300);
        return main;
    }

    const QString game = SharedPrefix::path() + "/drive_c/Hry a věci/Counter-Strike 1.6/hl.exe";
    RecorderLog log{dir.filePath("records.jsonl")};
};

TEST_F(WineJoinEndToEnd, ClickOnJoinStartsTheGameThroughWine) {
    const QString main = startAndShow();
    ASSERT_FALSE(main.isEmpty()) << "the main window never showed";

    clickAt(main, JoinFirstRow);
    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    screenshot("wine_join_e2e_joining");
    ASSERT_EQ(got.size(), 1u) << "the join started nothing";
    EXPECT_EQ(got[0].program, "C:\\Hry a věci\\Counter-Strike 1.6\\hl.exe");
    EXPECT_EQ(got[0].args, QStringList({"-game", "cstrike", "+connect", "cs-a.e2e.test:27016"}));
    EXPECT_EQ(got[0].cwd, "C:\\Hry a věci\\Counter-Strike 1.6");
    EXPECT_EQ(got[0].winePrefix, SharedPrefix::path());
}

// ---- on a player's desktop ------------------------------------------------------

const QString ToldTitle = QStringLiteral("Program nelze spustit");

QStringList toldWindows() {
    const QString found = xdotool({"search", "--onlyvisible", "--name", "^" + ToldTitle + "$"});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

// The real client under openbox, as a player has it: what a click on a join button
// does when the game does not start, and when it does.
class DesktopJoin : public WineJoinEndToEnd {
protected:
    void SetUp() override {
        WineJoinEndToEnd::SetUp();
        ASSERT_TRUE(startWindowManager(windowManager)) << "openbox did not start";
        qunsetenv("WINEDEBUG"); // Wine says why, as on a player's desktop
    }
    void TearDown() override {
        WineJoinEndToEnd::TearDown();
        stopProcess(windowManager);
    }

    const QString game32 = SharedPrefix::path() + "/drive_c/Hry/Call of Duty/hl.exe";
    QProcess windowManager;
};

// Debian's wine without wine32 cannot run the real games, all of them 32-bit: the
// player learns it before anything starts, and the client stays.
TEST_F(DesktopJoin, ThirtyTwoBitGameWithoutWine32IsToldBeforeTheStart) {
    if (wine32SupportOf(QStandardPaths::findExecutable("wine")) != Wine32Support::No)
        GTEST_SKIP() << "this machine's wine runs 32-bit programs";
    prepareGame(game32, VORBIX_WINDOWS_RECORDER32);
    const QString main = startAndShow();
    ASSERT_FALSE(main.isEmpty());

    clickAt(main, JoinFirstRow);
    ASSERT_TRUE(waitFor([] { return !toldWindows().isEmpty(); }, 20000)) << "nothing was said";
    screenshot("desktop_join_no_wine32");
    QThread::msleep(2500); // past the minimise that a start brings
    EXPECT_FALSE(isMinimised(main));
    EXPECT_TRUE(log.records().empty());
}

// A Wine whose lack cannot be seen before (its 64-bit loader on its own) starts the
// game and gives up on it: the player is told, the client comes back, and the row
// joins again at once. The loader starts three seconds late, as Wine's cold start on a
// player's machine does, so that the join has minimised the client by then.
TEST_F(DesktopJoin, ThirtyTwoBitGameThatWineGivesUpOnIsToldAndUndone) {
    const QString wine64 = QStringLiteral("/usr/lib/wine/wine64");
    if (!QFileInfo(wine64).isExecutable() ||
        wine32SupportOf(QStandardPaths::findExecutable("wine")) != Wine32Support::No)
        GTEST_SKIP() << "needs Debian's wine64 without wine32";
    const QString slowWine = dir.filePath("bin/wine-cold");
    writeFile(slowWine, "#!/bin/sh\nsleep 3\nexec " + wine64.toUtf8() + " \"$@\"\n");
    QFile::setPermissions(slowWine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    prepareGame(game32, VORBIX_WINDOWS_RECORDER32,
                "[Wine]\r\ncommand=" + slowWine.toUtf8() + "\r\n");
    const QString main = startAndShow();
    ASSERT_FALSE(main.isEmpty());

    clickAt(main, JoinFirstRow);
    EXPECT_TRUE(waitFor([&] { return isMinimised(main); }, 10000)) << "the join did not minimise";
    ASSERT_TRUE(waitFor([] { return !toldWindows().isEmpty(); }, 60000)) << "nothing was said";
    EXPECT_TRUE(waitFor([&] { return !isMinimised(main); }, 5000)) << "the client stayed down";
    screenshot("desktop_join_wine_gave_up");

    // The second failure's message takes the place of the first.
    const QStringList firstTold = toldWindows();
    clickAt(main, JoinFirstRow);
    EXPECT_TRUE(waitFor(
        [&] {
            const QStringList told = toldWindows();
            return told.size() == 1 && told != firstTold;
        },
        60000))
        << "the list stayed locked, or the first message stayed";
    EXPECT_TRUE(log.records().empty());
}

// Native programs: one that ends with a failure at once, and a launcher that hands
// over and ends with 0, which is a start like any other.
TEST_F(DesktopJoin, NativeProgramsThatEndAtOnce) {
    struct Case {
        const char *label;
        QByteArray script;
        bool told;
    };
    const Case cases[] = {
        {"status 1", "#!/bin/sh\nexit 1\n", true},
        {"status 0", "#!/bin/sh\nexec " VORBIX_RECORDER " \"$@\"\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath("games/cs/hl_linux");
        writeFile(path, c.script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" + path.toUtf8() +
                                           "\r\n[Sounds]\r\nenabled=0\r\n");
        const QString main = startAndShow();
        ASSERT_FALSE(main.isEmpty());

        clickAt(main, JoinFirstRow);
        QThread::msleep(3000); // past the minimise that a start brings
        EXPECT_EQ(!toldWindows().isEmpty(), c.told);
        EXPECT_EQ(isMinimised(main), !c.told);
        stopProcess(client);
    }
    EXPECT_EQ(log.records().size(), 1u);
}

} // namespace
} // namespace vorbix::e2e
