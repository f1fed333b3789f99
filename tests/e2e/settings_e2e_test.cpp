// A first start of the real client without data.dat: the settings window comes up
// over the start-up window, its save picture writes the file, and the start-up ends.
#include "site/fake_home.h"
#include "tests/e2e/client_e2e.h"

namespace vorbix::e2e {
namespace {

// Works out to (240, 521), counted from the settings window's own corner, since clickAt takes the
// window along with the point.
constexpr QPoint SavePicture{192 + 48, 508 + 13}; // middle of Image1

using SettingsEndToEnd = ClientEndToEnd;

// No data.dat is laid out here, and that absence is what brings up the settings window; a file
// with first=false would let the start-up run straight on to the main window.
TEST_F(SettingsEndToEnd, FirstStartSavesTheSettingsWindowAndGoesOn) {
    writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
    // startSite returns the base address of the test's site, which the ini has to hold before the
    // client starts.
    writeSiteIni(startSite());
    startClient();

    const QString settings = waitForWindow(QStringLiteral("Vorbix - Nastavení"));
    ASSERT_FALSE(settings.isEmpty()) << "the first-run settings window never appeared";
    // Looks once and does not wait, so it has to come while the settings window is still open.
    EXPECT_TRUE(visibleWindow(MainTitle).isEmpty()) << "the main window waits for the start-up";
    QThread::msleep(500);
    screenshot("settings_e2e_first_run");

    clickAt(settings, SavePicture);
    // The click returns before the client has acted on it, so data.dat is read only after the
    // window has gone.
    ASSERT_TRUE(waitFor([] {
        return visibleWindow(QStringLiteral("Vorbix - Nastavení")).isEmpty();
    })) << "the save did not close the window";
    // The whole file is compared, so key order and CRLF line ends count too. With no game found,
    // each path is saved as the placeholder "cesta".
    EXPECT_EQ(QString::fromUtf8(readFile(appFile("data.dat"))),
              "[Setting]\r\ncsloc=cesta\r\ncodloc=cesta\r\ncod210loc=cesta\r\ncod213loc=cesta\r\n"
              "avploc=cesta\r\nvnt=cesta\r\nts=cesta\r\nut=cesta\r\nut2004=cesta\r\n"
              "first=false\r\n[Sounds]\r\nenabled=1\r\n[Transparency]\r\nenabled=1\r\n");

    EXPECT_FALSE(waitForWindow(MainTitle).isEmpty()) << "the start-up did not end";
    // Read after the main window is up, when the start-up has finished with the file.
    EXPECT_EQ(readFile(appFile("update.dat")), "[Setting]\r\nready=false\r\n");
    QThread::msleep(500);
    screenshot("settings_e2e_after_save");
}

// A player whose launchers hold the games: the first-run window shows them, and the
// save writes them.
TEST_F(SettingsEndToEnd, FirstStartShowsTheGamesFoundOnTheComputer) {
    // The games have to lie under home before the client starts, or the window would have nothing
    // to find.
    testing::FakeHome(home).layOutEveryLauncher();
    writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
    writeSiteIni(startSite());
    startClient();

    const QString settings = waitForWindow(QStringLiteral("Vorbix - Nastavení"));
    ASSERT_FALSE(settings.isEmpty()) << "the first-run settings window never appeared";
    QThread::msleep(500);
    screenshot("settings_e2e_found_games");

    clickAt(settings, SavePicture);
    ASSERT_TRUE(waitFor([] {
        return visibleWindow(QStringLiteral("Vorbix - Nastavení")).isEmpty();
    })) << "the save did not close the window";
    const QByteArray h = home.toUtf8();
    // Even with every launcher laid out, cod210loc and ts stay "cesta": a game that is not found
    // keeps the placeholder beside those that are.
    const QByteArray expected =
        "[Setting]\r\ncsloc=" + h +
        "/.local/share/Steam/steamapps/common/Half-Life/hl_linux\r\ncodloc=" + h +
        "/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe\r\n"
        "cod210loc=cesta\r\ncod213loc=" +
        h +
        "/Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe\r\n"
        "avploc=" +
        h + "/.wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe\r\nvnt=" + h +
        "/.local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo/"
        "Ventrilo.exe\r\nts=cesta\r\nut=" +
        h + "/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64\r\nut2004=" + h +
        "/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe\r\n"
        "first=false\r\n[Sounds]\r\nenabled=1\r\n[Transparency]\r\nenabled=1\r\n";
    // Compared as std::string, which gtest prints as readable text when the two differ.
    EXPECT_EQ(readFile(appFile("data.dat")).toStdString(), expected.toStdString());
}

} // namespace
} // namespace vorbix::e2e
