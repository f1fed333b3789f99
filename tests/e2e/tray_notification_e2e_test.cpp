// The tray of a desktop with a StatusNotifier host: Qt makes the tray icon an item on the
// session bus and hands its balloons to the desktop's notification service. Texts from
// outside (a version from version.inf, a path with markup in a failed join) reach a
// service that reads markup escaped, and a plain one as they are.
#include "tests/e2e/client_e2e.h"
#include "tests/e2e/desktop_services.h"
#include "tests/support/session_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QEventLoop>
#include <QVariantMap>

namespace vorbix::e2e {
namespace {

struct BalloonCase {
    const char *label;
    QStringList capabilities;
    const char *update; // the new version's balloon
    const char *join;   // a failed join's, after the path's folder
};

class TrayNotifications : public ClientEndToEnd, public ::testing::WithParamInterface<BalloonCase> {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        // Its own bus, before this process first connects: a test that runs meanwhile
        // meets no tray that answers only while this one waits.
        static const testing::SessionBus ownBus;
        ASSERT_TRUE(ownBus.running()) << "dbus-daemon did not start";
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "no session bus";
        ASSERT_TRUE(watcher.offerOn(bus));
        ASSERT_TRUE(service.offerOn(bus));
    }
    void TearDown() override {
        stopProcess(join);
        ClientEndToEnd::TearDown();
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService("org.freedesktop.Notifications");
        bus.unregisterService("org.kde.StatusNotifierWatcher");
        bus.unregisterObject("/org/freedesktop/Notifications");
        bus.unregisterObject("/StatusNotifierWatcher");
    }

    // Our services answer only while this loop runs.
    bool serveUntil(const std::function<bool()> &done, int milliseconds = 60000) {
        return waitFor(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            milliseconds);
    }

    StatusNotifierWatcher watcher;
    NotificationService service;
    QProcess join;
};

TEST_P(TrayNotifications, TextsFromOutsideReachTheServiceAsItReadsThem) {
    const BalloonCase &c = GetParam();
    service.capabilities = c.capabilities;
    writeFile(siteRoot + "/serverstatus/update/version.inf",
              "[Setting]\r\nver=1.9 <a href=http://x.example/>more</a>\r\n");
    writeSiteIni(startSite());
    const QString missing = dir.filePath("games/R&D <i>/hl");
    writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\nnotshow=true\r\ncsloc=" +
                                       missing.toUtf8() + "\r\n[Sounds]\r\nenabled=0\r\n");
    startClient();

    ASSERT_TRUE(serveUntil([&] { return service.shown.size() >= 1; }))
        << "no balloon for the new version";
    EXPECT_EQ(service.shown.value(0).toStdString(), c.update);
    ASSERT_TRUE(serveUntil([&] { return !visibleWindow(MainTitle).isEmpty(); }));
    screenshot(QStringLiteral("tray_notification_") + c.label);

    join.setProcessChannelMode(QProcess::ForwardedChannels);
    join.start(app + "/Vorbix", {"--join", "TH^CLASSIC"});
    ASSERT_TRUE(serveUntil([&] { return service.shown.size() >= 2; }))
        << "no balloon for the failed join";
    EXPECT_EQ(service.shown.value(1).toStdString(),
              ("Program nelze spustit|" + dir.path() + "/" + QString::fromUtf8(c.join) +
               "\nSoubor nebyl nalezen.")
                  .toStdString());
    EXPECT_TRUE(serveUntil([&] { return join.state() == QProcess::NotRunning; }));
    EXPECT_EQ(join.exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Services, TrayNotifications,
    ::testing::Values(
        BalloonCase{"plain_service",
                    {"body", "actions"},
                    "Vorbix Update|K dispozici nová verze Vorbix 1.9 <a "
                    "href=http://x.example/>more</a>. New version of Vorbix 1.9 <a "
                    "href=http://x.example/>more</a> available!",
                    "games/R&D <i>/hl"},
        BalloonCase{"markup_service",
                    {"body", "body-markup", "body-hyperlinks"},
                    "Vorbix Update|K dispozici nová verze Vorbix 1.9 &lt;a "
                    "href=http://x.example/&gt;more&lt;/a&gt;. New version of Vorbix 1.9 &lt;a "
                    "href=http://x.example/&gt;more&lt;/a&gt; available!",
                    "games/R&amp;D &lt;i&gt;/hl"}),
    [](const auto &test) { return std::string(test.param.label); });

} // namespace
} // namespace vorbix::e2e
