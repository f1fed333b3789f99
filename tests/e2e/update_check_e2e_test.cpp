// The real client's update check: a site that offers a new version, and no site.
#include "tests/e2e/client_e2e.h"
#include "ui/message_window.h"

namespace vorbix::e2e {
namespace {

// Runs the real client's start-up against a site that offers version 1.9 and against a port where
// no site answers, then checks the windows shown and the files left in the app folder. Both tests
// write site.ini and data.dat before startClient(), so the client finds them as it starts. The
// first=false here keeps the first-run settings window from coming up in front of the windows
// under test.
const QByteArray NotFirstRun = "[Setting]\r\nfirst=false\r\n";

// "OK" of the update server error window: one button centred at the bottom.
QPoint errorWindowOk() {
    // The window's expected client size; a changed size moves the button and the click misses. The
    // x comes to 381 / 2 = 190.
    const QSize client(381, 98);
    return {client.width() / 2,
            client.height() - MessageWindow::Margin - MessageWindow::ButtonSize.height() / 2};
}

using UpdateCheckEndToEnd = ClientEndToEnd;

TEST_F(UpdateCheckEndToEnd, SiteWithANewVersionBringsTheNewVersionWindow) {
    const QByteArray manifest = "[Setting]\r\nver=1.9\r\nnew1=New maps\r\nnew2=Faster start\r\n";
    writeFile(siteRoot + "/serverstatus/update/version.inf", manifest);
    writeSiteIni(startSite());
    writeFile(appFile("data.dat"), NotFirstRun);
    startClient();

    ASSERT_FALSE(waitForWindow(QStringLiteral("New version of Vorbix avaible!")).isEmpty())
        << "the new version window never appeared";
    EXPECT_FALSE(visibleWindow(MainTitle).isEmpty());
    EXPECT_FALSE(visibleWindow(QStringLiteral("Tarnhold - Novinky / News")).isEmpty());
    EXPECT_EQ(readFile(appFile("update.dat")), "[Setting]\r\nready=true\r\n");
    // Compared byte for byte, so the client must keep the manifest as served, CRLF line ends
    // included.
    EXPECT_EQ(readFile(appFile("version.inf")), manifest);
    QThread::msleep(500);
    screenshot("update_check_e2e_new_version");
}

TEST_F(UpdateCheckEndToEnd, NoSiteBringsTheErrorWindowAndOkLetsTheMainWindowFollow) {
    writeSiteIni(QStringLiteral("http://127.0.0.1:%1").arg(unusedPort()));
    writeFile(appFile("data.dat"), NotFirstRun);
    writeFile(appFile("version.inf"), "[Setting]\r\nver=1.9\r\n"); // from an earlier check
    startClient();

    const QString error = waitForWindow(QStringLiteral("Chyba / Error"));
    ASSERT_FALSE(error.isEmpty()) << "the update server error window never appeared";
    // The main window waits until the error is answered, so it may appear only after the click
    // below.
    EXPECT_TRUE(visibleWindow(MainTitle).isEmpty());
    QThread::msleep(500);
    screenshot("update_check_e2e_error");

    clickAt(error, errorWindowOk());
    EXPECT_FALSE(waitForWindow(MainTitle).isEmpty()) << "the main window did not follow";
    EXPECT_TRUE(visibleWindow(QStringLiteral("Chyba / Error")).isEmpty());
    EXPECT_EQ(readFile(appFile("update.dat")), "[Setting]\r\nready=false\r\n");
    EXPECT_FALSE(QFile::exists(appFile("version.inf")));
    QThread::msleep(500);
    screenshot("update_check_e2e_after_error");
}

} // namespace
} // namespace vorbix::e2e
