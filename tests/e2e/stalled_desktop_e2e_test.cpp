// A desktop whose tray or notification service hangs: the process that offers it is
// stopped and keeps its name on the session bus, so nothing answers the client. The
// client still comes up and serves later starts, and a failed join that no balloon can
// tell is told in the client's own window.
#include "tests/e2e/client_e2e.h"
#include "tests/support/session_bus.h"

#include <csignal>
#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

const QString ToldTitle = QStringLiteral("Program nelze spustit");

class StalledDesktop : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
        writeFile(siteRoot + "/serverstatus/update/version.inf", "[Setting]\r\nver=1.8.3\r\n");
        writeSiteIni(startSite());
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" +
                                           QFile::encodeName(dir.filePath("games/missing/hl")) +
                                           "\r\n[Sounds]\r\nenabled=0\r\n");
        // The player's own runtime folder, where the client's name is found.
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override {
        for (QProcess *services : {&watcher, &notifications})
            if (services->state() != QProcess::NotRunning)
                kill(pid_t(services->processId()), SIGCONT);
        stopProcess(later);
        ClientEndToEnd::TearDown();
        stopProcess(watcher);
        stopProcess(notifications);
        savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR")
                              : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

    // The desktop's service in a process of its own, once it holds its name.
    static bool offer(QProcess &process, const QString &service) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(VORBIX_DESKTOP_SERVICES, {service});
        return process.waitForReadyRead(10000) && process.readLine() == "ready\n";
    }
    static void stall(QProcess &process) { kill(pid_t(process.processId()), SIGSTOP); }
    static void resume(QProcess &process) { kill(pid_t(process.processId()), SIGCONT); }

    // Whether a tray item has registered with the watcher.
    bool trayRegistered(int milliseconds) {
        return waitFor(
            [&] {
                watcher.waitForReadyRead(100);
                watcherSaid += watcher.readAllStandardOutput();
                return watcherSaid.contains("registered ");
            },
            milliseconds);
    }

    // Another start of the program by the same player, to its end.
    QProcess &startAgain(const QStringList &arguments) {
        later.setProcessEnvironment(clientEnvironment());
        later.start(app + "/Vorbix", arguments);
        EXPECT_TRUE(later.waitForFinished(60000)) << "the later start did not end";
        return later;
    }

    bool clientHoldsItsName() {
        return waitFor(
            [&] { return !QDir(runtime).entryList({"vorbix-*.socket"}, QDir::System).isEmpty(); });
    }

    // The services hang on a bus of the test's own: no other test meets them.
    const testing::SessionBus bus;
    QProcess watcher, notifications, later;
    QByteArray watcherSaid;
    QString runtime = dir.filePath("runtime");
    QByteArray savedRuntime;
};

// Qt asks the watcher when the tray icon is made, on the GUI thread, for 25 s: a client
// held so long would not answer a later start, which gives up after 10 s of silence.
TEST_F(StalledDesktop, AHungTrayHoldsNeitherTheStartUpNorTheWindow) {
    ASSERT_TRUE(offer(watcher, "watcher"));
    stall(watcher);
    startClient();
    ASSERT_TRUE(clientHoldsItsName());

    QProcess &second = startAgain({});
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_FALSE(waitForWindow(MainTitle, 60000).isEmpty());

    QProcess &join = startAgain({"--join", "TH^CLASSIC"});
    EXPECT_EQ(join.exitCode(), 1);
    EXPECT_FALSE(waitForWindow(ToldTitle, 30000).isEmpty()) << "the failed join went untold";
    screenshot("stalled_desktop_hung_tray");

    // The watcher that answers again, after the client's first question has timed out,
    // gets the client's tray icon.
    QThread::msleep(3000);
    resume(watcher);
    EXPECT_TRUE(trayRegistered(60000)) << "no tray icon once the watcher answered";
}

// The tray is an item on the bus, and its balloons go to the notification service,
// which never answers: the failure is told in the window, as without a tray.
TEST_F(StalledDesktop, ABalloonTheServiceDoesNotTakeIsToldInTheWindow) {
    ASSERT_TRUE(offer(watcher, "watcher"));
    ASSERT_TRUE(offer(notifications, "notifications"));
    stall(notifications);
    startClient();
    ASSERT_FALSE(waitForWindow(MainTitle, 60000).isEmpty());
    ASSERT_TRUE(trayRegistered(30000)) << "the tray did not go through the bus";

    QProcess &join = startAgain({"--join", "TH^CLASSIC"});
    EXPECT_EQ(join.exitCode(), 1);
    EXPECT_FALSE(waitForWindow(ToldTitle, 30000).isEmpty()) << "the failed join went untold";
    screenshot("stalled_desktop_hung_notifications");
}

} // namespace
} // namespace vorbix::e2e
