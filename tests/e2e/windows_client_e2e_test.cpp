// Vorbix.exe of the Windows build under Wine on Xvfb, against a loopback site: the start-up
// window gives way to the main window, the counters, version.inf and the status page are
// asked for, a click on a join button starts a recording 64-bit .exe with the row's words
// in its folder, and a second Vorbix.exe hands over to the first and ends.

#include "tests/e2e/e2e_support.h"
#include "tests/support/recorder_log.h"
#include "tests/support/test_http_server.h"

#include <QDirIterator>
#include <QTemporaryDir>

namespace vorbix::e2e {
namespace {

const QString StartupTitle = QStringLiteral("Vorbix: Inicializace / initialization ");
// Image38 of "CoD2 1.3 No fog", left of its "JOINING..." panel: the news window, which has
// no window manager to place it here, lies over the first rows.
constexpr QPoint JoinNoFog{184 + 3, 402 + 10};
// Without a window manager Wine draws the window's frame and caption itself, inside the
// window that X knows: the client area starts this far in.
constexpr QPoint WineFrame{4, 22};

QString windowsAppDir() {
    return qEnvironmentVariable("VORBIX_WINDOWS_APP_DIR");
}

void copyFolder(const QString &from, const QString &to) {
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// One Wine prefix for the whole test program.
struct Prefix {
    static QString path() {
        static TestWinePrefix prefix(QStringLiteral("prefix"));
        return prefix.path();
    }
};

class WindowsClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (windowsAppDir().isEmpty())
            GTEST_SKIP() << "VORBIX_WINDOWS_APP_DIR names no Windows build";
        ASSERT_TRUE(dir.isValid());
        copyFolder(windowsAppDir(), app);
        ASSERT_TRUE(QFileInfo(app + "/Vorbix.exe").isFile());
        site.serveBytes("/serverstatus/statistic/pocet.inc", "4711");
        site.serveBytes("/serverstatus/statistic/online/online.inc", "3");
        site.serveBytes("/serverstatus/update/version.inf", CurrentVersionInf);
        site.serveBytes("/serverstatus/index.php", "<html><body>status</body></html>", "text/html");
        const QByteArray base = site.baseUrl().toUtf8();
        writeFile(app + "/site.ini", "[Site]\r\nSiteBase=" + base + "\r\nSiteBaseBare=" + base +
                                         "\r\nForumBase=" + base + "/forum\r\nAuthorPageUrl=" +
                                         base + "/author/\r\nCod2Host=cod2.e2e.test\r\n");
        // The game in a folder with blanks, as a Windows player's path would be.
        QDir().mkpath(games);
        ASSERT_TRUE(QFile::copy(VORBIX_WINDOWS_RECORDER, games + "/CoD2MP_s.exe"));
        writeFile(app + "/data.dat",
                  "[Setting]\r\nfirst=false\r\ncod213loc=Z:" +
                      QString(games + "/CoD2MP_s.exe").replace('/', '\\').toUtf8() +
                      "\r\n[Sounds]\r\nenabled=0\r\n");
    }

    void TearDown() override {
        stopProcess(client);
        QProcess::execute("env", {"WINEPREFIX=" + Prefix::path(), "wineserver", "-k"});
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEPREFIX", Prefix::path());
        environment.insert(testing::RecorderLog::EnvironmentVariable, log.path());
        return environment;
    }

    void start(QProcess &process, const QStringList &arguments = {}) {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("wine", QStringList{app + "/Vorbix.exe"} + arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir dir;
    const QString app = dir.filePath("app");
    const QString games = dir.filePath("Hry/Call of Duty 2");
    testing::RecorderLog log{dir.filePath("records.jsonl")};
    test::TestHttpServer site;
    QProcess client;
};

TEST_F(WindowsClient, StartsJoinsAndHandsOver) {
    start(client);
    QString main;
    ASSERT_TRUE(waitFor(
        [&] {
            main = visibleWindow(MainTitle);
            return !main.isEmpty() && visibleWindow(StartupTitle).isEmpty();
        },
        180000))
        << "the main window did not come after the start-up window";
    screenshot("windows-main-window");
    EXPECT_TRUE(waitFor([&] {
        return site.hits("/serverstatus/statistic/pocet.inc") >= 1 &&
               site.hits("/serverstatus/statistic/online/online.inc") >= 1 &&
               site.hits("/serverstatus/update/version.inf") >= 1 &&
               site.hits("/serverstatus/index.php") >= 1;
    })) << "counters "
        << site.hits("/serverstatus/statistic/pocet.inc") << ", version.inf "
        << site.hits("/serverstatus/update/version.inf") << ", status page "
        << site.hits("/serverstatus/index.php");

    clickAt(main, JoinNoFog + WineFrame);
    const std::vector<testing::RecorderRecord> joined = log.waitFor(1, 20000);
    screenshot("windows-after-join");
    ASSERT_EQ(joined.size(), 1u) << "the join started nothing";
    EXPECT_EQ(joined[0].args, QStringList({"+connect", "cod2.e2e.test:28970"}));
    EXPECT_EQ(joined[0].cwd, "Z:" + QString(games).replace('/', '\\'));

    // A second start hands over to the first and ends; the first stays.
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second Vorbix.exe did not end";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(client.state(), QProcess::Running);
}

} // namespace
} // namespace vorbix::e2e
