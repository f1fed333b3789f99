// Windows games started through real Wine: a Windows stand-in, inside a Wine prefix
// of its own and outside any, records its arguments, folder and prefix.

#include "common/launcher.h"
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

// Quiet Wine without its .NET and browser installers.
void quietWine(QProcessEnvironment &environment) {
    environment.insert("WINEDEBUG", "-all");
    environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
}

// One real prefix for the whole suite: making it takes Wine half a minute.
class WineLaunchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        quietWine(environment);
        environment.insert("WINEPREFIX", prefix());
        QProcess boot;
        boot.setProcessEnvironment(environment);
        boot.start("wineboot", {"--init"});
        boot.waitForFinished(180000);
        QProcess server;
        server.setProcessEnvironment(environment);
        server.start("wineserver", {"-w"});
        server.waitForFinished(180000);
    }
    static void TearDownTestSuite() {
        QProcess::execute("env", {"WINEPREFIX=" + prefix(), "wineserver", "-k"});
        delete home;
    }
    static QString prefix() { return home->filePath("prefix"); }

    void SetUp() override {
        ASSERT_TRUE(QFileInfo(prefix() + "/system.reg").isFile()) << "wineboot made no prefix";
        log.exportToEnvironment();
        qputenv("WINEDEBUG", "-all");
    }
    void TearDown() override {
        qunsetenv(RecorderLog::EnvironmentVariable);
        qunsetenv("WINEDEBUG");
        qunsetenv("WINEPREFIX");
    }

    static void installGame(const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(VORBIX_WINDOWS_RECORDER, path));
    }

    static inline QTemporaryDir *home = nullptr;
    QTemporaryDir records;
    RecorderLog log{records.filePath("records.jsonl")};
};

TEST_F(WineLaunchTest, GameInsideAPrefixRunsThereWithItsArguments) {
    const QString game = prefix() + "/drive_c/Games/Call of Duty/CoDMP.exe";
    installGame(game);

    EXPECT_EQ(ProcessLauncher().LaunchExecutable(
                  game, "+connect cod.tarnhold.example:28965 +password tajne heslo"),
              LaunchOutcome::Started);

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].program, "C:\\Games\\Call of Duty\\CoDMP.exe");
    EXPECT_EQ(got[0].args, (QStringList{"+connect", "cod.tarnhold.example:28965", "+password",
                                        "tajne", "heslo"}));
    EXPECT_EQ(got[0].cwd, "C:\\Games\\Call of Duty");
    EXPECT_EQ(got[0].winePrefix, prefix());
}

// Outside a prefix the game runs from Wine's view of the Unix folders, in the prefix
// that the player's environment names.
TEST_F(WineLaunchTest, GameOutsideAPrefixUsesThePlayersPrefix) {
    const QString game = records.filePath("hry/UT2004/System/UT2004.EXE");
    installGame(game);
    qputenv("WINEPREFIX", QFile::encodeName(prefix()));

    EXPECT_EQ(ProcessLauncher().LaunchExecutable(game, "ut.tarnhold.example:8778"),
              LaunchOutcome::Started);

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, QStringList{"ut.tarnhold.example:8778"});
    EXPECT_EQ(got[0].cwd.toUpper(),
              QString("Z:" + records.filePath("hry/UT2004/System")).replace('/', '\\').toUpper());
    EXPECT_EQ(got[0].winePrefix, prefix());
}

// The whole way from the desktop: Vorbix --join reads the path from data.dat and the
// game starts through Wine in its prefix.
TEST_F(WineLaunchTest, JoinCommandStartsTheWindowsGame) {
    const QString app = records.filePath("app");
    QDir().mkpath(app);
    ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
    QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
    const QString game = prefix() + "/drive_c/Games/CoD2/CoD2MP_s.exe";
    installGame(game);
    for (const auto &[file, text] :
         {std::pair{"/site.ini", "[Site]\r\nCod2Host=cod2.tarnhold.example\r\n" + QString()},
          std::pair{"/data.dat", "[Setting]\r\ncod213loc=" + game + "\r\n"}}) {
        QFile ini(app + file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text.toUtf8());
    }

    QProcess vorbix;
    vorbix.start(app + "/Vorbix", {"--join", "COD2 v1.3 RENT", "--password", "heslo"});
    ASSERT_TRUE(vorbix.waitForFinished(60000));
    EXPECT_EQ(vorbix.exitCode(), 0) << vorbix.readAllStandardError().toStdString();

    const std::vector<RecorderRecord> got = log.waitFor(1, 120000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args,
              (QStringList{"+connect", "cod2.tarnhold.example:28980", "+password", "heslo"}));
    EXPECT_EQ(got[0].cwd, "C:\\Games\\CoD2");
    EXPECT_EQ(got[0].winePrefix, prefix());
}

} // namespace
} // namespace vorbix::e2e
