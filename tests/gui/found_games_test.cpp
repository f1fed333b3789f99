// The settings window with games found on the computer: empty fields show them, a
// player's own path stays, the origin stands beside the caption, and the browse dialog
// starts at the found game with the others one click away.
#include "client/settings/language.h"
#include "client/windows/settings_window.h"
#include "site/fake_home.h"
#include "tests/gui/support/client_fixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

namespace vorbix::testing {
namespace {

class FoundGamesTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        home.layOutSteam();
        home.layOutWine();
    }
    TForm5 &window() { return *windows().settings; }
    QString field(int n) { return window().pathField(n)->text(); }
    QString origin(int n) { return window().originLabel(n)->toolTip(); }
    // The search runs off the GUI thread; the fields fill when it ends.
    void showAndHide() {
        QSignalSpy shown(&window(), &TForm5::foundGamesShown);
        window().show();
        ASSERT_TRUE(shown.wait(10000));
        window().hide();
    }

    FakeHome home{services_.home.path()};
    const QString steamGames = services_.home.path() + "/.local/share/Steam/steamapps/common";
    const QString callOfDuty2 = services_.home.path() +
                                "/Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/"
                                "CoD2MP_s.exe";
    const QString wineGames = services_.home.path() + "/.wine/drive_c";
};

TEST_F(FoundGamesTest, EmptyFieldsShowTheGamesFoundAndChosenPathsStay) {
    window().pathField(5)->setText("/games/gone/lithtech.exe"); // the player's, missing now
    showAndHide();

    EXPECT_EQ(field(1), steamGames + "/Half-Life/hl_linux");
    EXPECT_EQ(field(2), wineGames + "/Program Files (x86)/Call of Duty/CoDMP.exe");
    EXPECT_EQ(field(3), "cesta");
    EXPECT_EQ(field(4), callOfDuty2);
    EXPECT_EQ(field(5), "/games/gone/lithtech.exe");
    EXPECT_EQ(field(7), "cesta") << "a Steam manifest without the installed flag";
    EXPECT_EQ(origin(1), "Steam");
    EXPECT_EQ(origin(2), "Prefix Wine ~/.wine");
    EXPECT_EQ(origin(5), "");
    EXPECT_EQ(origin(3), "");
    EXPECT_FALSE(appFileExists("data.dat")) << "nothing is written before a save";
}

// A path too long for its field shows its end, the game's folder and file.
TEST_F(FoundGamesTest, ALongPathShowsItsEndAndAllOfItAsTheTooltip) {
    window().pathField(9)->setText("/opt/ts/ts3client_runscript.sh");
    showAndHide();
    EXPECT_EQ(window().pathField(1)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(window().pathField(1)->toolTip(), steamGames + "/Half-Life/hl_linux");
    EXPECT_EQ(window().pathField(9)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(window().pathField(3)->toolTip(), "") << "no tooltip for the placeholder";
}

TEST_F(FoundGamesTest, OriginsFollowTheInterfaceLanguage) {
    switchLanguage(client(), language::Language::English);
    showAndHide();
    EXPECT_EQ(origin(1), "Steam");
    EXPECT_EQ(origin(2), "Wine prefix ~/.wine");
}

TEST_F(FoundGamesTest, ASaveWritesTheFoundPaths) {
    showAndHide();
    window().Image1Click();
    const QByteArray saved = readAppFile("data.dat");
    EXPECT_TRUE(saved.contains("csloc=" + (steamGames + "/Half-Life/hl_linux").toUtf8() + "\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("cod213loc=" + callOfDuty2.toUtf8() + "\r\n"));
    EXPECT_TRUE(saved.contains("cod210loc=cesta\r\n"));
}

TEST_F(FoundGamesTest, BrowseStartsAtTheFoundGameWithTheOthersBeside) {
    // A second Call of Duty install, in Steam's library beside the one of ~/.wine.
    home.write(".local/share/Steam/steamapps/appmanifest_2620.acf",
               "\"AppState\"\n{\n\t\"appid\"\t\t\"2620\"\n\t\"name\"\t\t\"Call of Duty\"\n"
               "\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"Call of Duty\"\n}\n");
    home.write(".local/share/Steam/steamapps/common/Call of Duty/CoDMP.exe", "MZ");
    showAndHide();
    ASSERT_EQ(field(2), steamGames + "/Call of Duty/CoDMP.exe");

    QString directory, name;
    QList<QUrl> sidebar;
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        directory = dialog->directory().absolutePath();
        name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        sidebar = dialog->sidebarUrls();
        dialog->selectFile(wineGames + "/Program Files (x86)/Call of Duty/CoDMP.exe");
        static_cast<QDialog *>(dialog)->accept();
    });
    window().findChild<QPushButton *>(QStringLiteral("Button2"))->click();

    EXPECT_EQ(directory, steamGames + "/Call of Duty");
    EXPECT_EQ(name, "CoDMP.exe");
    EXPECT_TRUE(sidebar.contains(QUrl::fromLocalFile(steamGames + "/Call of Duty")));
    EXPECT_TRUE(
        sidebar.contains(QUrl::fromLocalFile(wineGames + "/Program Files (x86)/Call of Duty")));
    EXPECT_EQ(field(2), wineGames + "/Program Files (x86)/Call of Duty/CoDMP.exe");
    EXPECT_EQ(origin(2), "Prefix Wine ~/.wine") << "the origin follows the choice";
}

// While Lutris holds its database, the search waits for it beside the window: the window
// shows at once with its fields as they were, and fills them when the search ends.
TEST_F(FoundGamesTest, TheSearchRunsBesideTheOpenWindow) {
    home.layOutLutris();
    QProcess lutris; // a writer in the middle of its transaction, as Lutris is while it saves
    lutris.start("sqlite3", {home.at(".local/share/lutris/pga.db")});
    ASSERT_TRUE(lutris.waitForStarted());
    lutris.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    ASSERT_TRUE(lutris.waitForReadyRead(10000));
    ASSERT_EQ(lutris.readAllStandardOutput(), "held\n");

    QSignalSpy shown(&window(), &TForm5::foundGamesShown);
    window().show();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(shown.count(), 0) << "the search held the window's opening";
    EXPECT_EQ(field(1), "cesta");
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(field(1), steamGames + "/Half-Life/hl_linux");
    window().hide();

    lutris.closeWriteChannel();
    ASSERT_TRUE(lutris.waitForFinished(10000));
}

} // namespace
} // namespace vorbix::testing
