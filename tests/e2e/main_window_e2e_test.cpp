// The real client from start to close under Xvfb against the demo site: the
// start-up window gives way to the main window, the counters come in, a click on a
// join button starts the game and minimises the client, which lets go of memory, and the
// close removes the counter files.
#include "tests/e2e/client_e2e.h"
#include "tests/support/recorder_log.h"

namespace vorbix::e2e {
namespace {

const QString StartupTitle = QStringLiteral("Vorbix: Inicializace / initialization ");
const QString NewsTitle = QStringLiteral("Tarnhold - Novinky / News");
constexpr QPoint JoinFirstRow{130 + 3, 112 + 10}; // Image14, left of its "JOINING..." panel
constexpr QPoint CloseButton{673 + 10, 8};        // Image6

// The pages of mapped files that the process holds, in kB.
qint64 residentFileKb(qint64 pid) {
    for (const QByteArray &line : readFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("RssFile:"))
            return line.mid(8).trimmed().split(' ').front().toLongLong();
    return -1;
}

class MainWindowEndToEnd : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        writeFile(siteRoot + "/serverstatus/statistic/pocet.inc", "4711");
        writeFile(siteRoot + "/serverstatus/statistic/online/online.inc", "3");
        writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
        writeSiteIni(startSite(), "CsHostA=cs-a.e2e.test\n");
        games = dir.filePath("games/cs/");
        QDir().mkpath(games);
        ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, games + "hl"));
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" + games.toUtf8() +
                                           "hl\r\n[Sounds]\r\nenabled=0\r\n");
        log = std::make_unique<testing::RecorderLog>(dir.filePath("recorder.log"));
        log->exportToEnvironment();
    }

    QString games;
    std::unique_ptr<testing::RecorderLog> log;
};

TEST_F(MainWindowEndToEnd, StartsJoinsAndCloses) {
    startClient();

    // Until the main window shows, it must never show beside the start-up window. The
    // main window is looked for first: the start-up window never comes back once gone,
    // so seen after it, it was up beside it.
    QString main;
    bool startupSeen = false, bothSeen = false;
    waitFor(
        [&] {
            main = visibleWindow(MainTitle);
            const bool startup = !visibleWindow(StartupTitle).isEmpty();
            startupSeen = startupSeen || startup;
            bothSeen = bothSeen || (startup && !main.isEmpty());
            return !main.isEmpty() && !startup;
        },
        60000);
    ASSERT_FALSE(main.isEmpty()) << "the main window never showed";
    EXPECT_TRUE(startupSeen) << "no start-up window";
    EXPECT_FALSE(bothSeen) << "the main window showed while the start-up window was up";
    EXPECT_TRUE(visibleWindow(StartupTitle).isEmpty()) << "the start-up window is still up";
    EXPECT_TRUE(xdotool({"getwindowgeometry", main}).contains("Geometry: 693x615"));
    // The demo site counts every request from its seed on, and has 11 to 17 users.
    EXPECT_TRUE(waitFor([&] {
        return readFile(appFile("statistic.inf")).toLongLong() > 4711 &&
               readFile(appFile("online.inf")).toInt() >= 11;
    })) << "the counters did not come in";

    // The news window opens over the server list: move it aside, as a player would.
    const QString news = waitForWindow(NewsTitle);
    ASSERT_FALSE(news.isEmpty());
    xdotool({"windowmove", news, "760", "600"});
    QThread::msleep(300);
    screenshot("main_window_e2e_started");

    clickAt(main, JoinFirstRow);
    const auto records = log->waitFor(1);
    ASSERT_EQ(records.size(), 1u) << "the join started nothing";
    EXPECT_EQ(records[0].args,
              QStringList({"-game", "cstrike", "+connect", "cs-a.e2e.test:27016"}));
    EXPECT_EQ(QDir(records[0].cwd).canonicalPath(), QDir(games).canonicalPath());
    QThread::msleep(300);
    screenshot("main_window_e2e_joining");

    // The join minimises the client, which then lets go of its code pages; closed after
    // that, it must still work as before.
    const qint64 filePagesAtJoin = residentFileKb(client.processId());
    ASSERT_GT(filePagesAtJoin, 0);
    EXPECT_TRUE(
        waitFor([&] { return residentFileKb(client.processId()) < filePagesAtJoin / 2; }, 20000))
        << "the minimised client kept its code pages: " << filePagesAtJoin << " kB at the join";

    const QByteArray settings = readFile(appFile("data.dat"));
    clickAt(main, CloseButton);
    ASSERT_TRUE(client.waitForFinished(10000)) << "closing the main window did not end Vorbix";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(appFile("statistic.inf")));
    EXPECT_FALSE(QFile::exists(appFile("online.inf")));
    EXPECT_EQ(readFile(appFile("data.dat")), settings);
}

} // namespace
} // namespace vorbix::e2e
