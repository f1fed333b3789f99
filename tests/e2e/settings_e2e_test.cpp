// A first start of the real client without data.dat: the settings window comes up
// over the start-up window, its save picture writes the file, and the start-up ends.
#include "tests/e2e/client_e2e.h"

namespace vorbix::e2e {
namespace {

constexpr QPoint SavePicture{192 + 48, 508 + 13}; // middle of Image1

using SettingsEndToEnd = ClientEndToEnd;

TEST_F(SettingsEndToEnd, FirstStartSavesTheSettingsWindowAndGoesOn) {
    writeFile(siteRoot + "/serverstatus/update/version.inf", "[Setting]\r\nver=1.8.3\r\n");
    writeSiteIni(startSite());
    startClient();

    const QString settings = waitForWindow(QStringLiteral("Vorbix - Nastavení"));
    ASSERT_FALSE(settings.isEmpty()) << "the first-run settings window never appeared";
    EXPECT_TRUE(visibleWindow(MainTitle).isEmpty()) << "the main window waits for the start-up";
    QThread::msleep(500);
    screenshot("settings_e2e_first_run");

    clickAt(settings, SavePicture);
    ASSERT_TRUE(waitFor([] {
        return visibleWindow(QStringLiteral("Vorbix - Nastavení")).isEmpty();
    })) << "the save did not close the window";
    EXPECT_EQ(QString::fromUtf8(readFile(appFile("data.dat"))),
              "[Setting]\r\ncsloc=cesta\r\ncodloc=cesta\r\ncod210loc=cesta\r\ncod213loc=cesta\r\n"
              "avploc=cesta\r\nvnt=cesta\r\nts=cesta\r\nut=cesta\r\nut2004=cesta\r\n"
              "first=false\r\n[Sounds]\r\nenabled=1\r\n[Transparency]\r\nenabled=1\r\n");

    EXPECT_FALSE(waitForWindow(MainTitle).isEmpty()) << "the start-up did not end";
    EXPECT_EQ(readFile(appFile("update.dat")), "[Setting]\r\nready=false\r\n");
    QThread::msleep(500);
    screenshot("settings_e2e_after_save");
}

} // namespace
} // namespace vorbix::e2e
