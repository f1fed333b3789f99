// Windows games started through real Wine: a Windows stand-in, inside a Wine prefix
// of its own and outside any, records its arguments, folder and prefix as it saw
// them. One test clicks a join button of the real Vorbix; one uses Vorbix --join.

#include "common/launcher.h"
#include "tests/e2e/client_e2e.h"
#include "tests/support/recorder_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;
using testing::RecorderRecord;

// One real prefix for all tests, made on first use (Wine takes half a minute for it),
// in a folder whose name holds blanks and non-ASCII letters.
class SharedPrefix {
public:
    static QString path() {
        static SharedPrefix shared;
        return shared.home_.filePath("Hry pod Wine – č");
    }

private:
    SharedPrefix() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml="); // no installers
        environment.insert("WINEPREFIX", home_.filePath("Hry pod Wine – č"));
        for (const auto &[program, arguments] :
             {std::pair{"wineboot", QStringList{"--init"}}, {"wineserver", {"-w"}}}) {
            QProcess step;
            step.setProcessEnvironment(environment);
            step.start(program, arguments);
            step.waitForFinished(180000);
        }
    }
    ~SharedPrefix() {
        QProcess::execute("env",
                          {"WINEPREFIX=" + home_.filePath("Hry pod Wine – č"), "wineserver", "-k"});
    }
    QTemporaryDir home_;
};

void installGame(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(VORBIX_WINDOWS_RECORDER, path));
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

constexpr QPoint JoinFirstRow{130 + 3, 112 + 10}; // Image14, left of its "JOINING..." panel

// A person's click on the first row's join button in the real client: Counter-Strike
// in a prefix, in folders with blanks and Czech letters.
class WineJoinEndToEnd : public ClientEndToEnd {
protected:
    void SetUp() override {
        expectPrefixMade();
        ClientEndToEnd::SetUp();
        writeFile(siteRoot + "/serverstatus/update/version.inf", "[Setting]\r\nver=1.8.3\r\n");
        const QByteArray base = startSite().toUtf8();
        writeFile(app + "/site.ini", "[Site]\nSiteBase=" + base + "\nSiteBaseBare=" + base +
                                         "\nForumBase=" + base + "/forum\nAuthorPageUrl=" + base +
                                         "/author/\nCsHostA=cs-a.e2e.test\n");
        installGame(game);
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" + game.toUtf8() +
                                           "\r\n[Sounds]\r\nenabled=0\r\n");
        log.exportToEnvironment();
        qputenv("WINEDEBUG", "-all");
    }
    void TearDown() override {
        ClientEndToEnd::TearDown();
        qunsetenv(RecorderLog::EnvironmentVariable);
        qunsetenv("WINEDEBUG");
    }

    const QString game = SharedPrefix::path() + "/drive_c/Hry a věci/Counter-Strike 1.6/hl.exe";
    RecorderLog log{dir.filePath("records.jsonl")};
};

TEST_F(WineJoinEndToEnd, ClickOnJoinStartsTheGameThroughWine) {
    startClient();
    const QString main = waitForWindow(MainTitle, 60000);
    ASSERT_FALSE(main.isEmpty()) << "the main window never showed";
    const QString news = waitForWindow(QStringLiteral("Tarnhold - Novinky / News"));
    if (!news.isEmpty())
        xdotool({"windowmove", news, "760", "600"});
    QThread::msleep(300);

    clickAt(main, JoinFirstRow);
    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    screenshot("wine_join_e2e_joining");
    ASSERT_EQ(got.size(), 1u) << "the join started nothing";
    EXPECT_EQ(got[0].program, "C:\\Hry a věci\\Counter-Strike 1.6\\hl.exe");
    EXPECT_EQ(got[0].args, QStringList({"-game", "cstrike", "+connect", "cs-a.e2e.test:27016"}));
    EXPECT_EQ(got[0].cwd, "C:\\Hry a věci\\Counter-Strike 1.6");
    EXPECT_EQ(got[0].winePrefix, SharedPrefix::path());
}

} // namespace
} // namespace vorbix::e2e
