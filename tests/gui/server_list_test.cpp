// The server list: joins and voice tools through the real launcher and recorder,
// password boxes, the lock-out, starts that fail, address panels, status view.
#include "client/catalogue/catalogue.h"
#include "client/joining/launch_failure.h"
#include "client/settings/language.h"
#include "client/settings/settings_store.h"
#include "client/windows/settings_window.h"
#include "common/launcher.h"
#include "tests/gui/support/shown_main_window.h"
#include "tests/support/recorder_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace vorbix::testing {
namespace {

// Dynamic initialisation inside one source file follows the order of definition. The tables
// further down copy hosts out of this object while they are built, so it has to stay above them.
const SiteConfig Site = RecordingServices::testSite();

// The base join images, in the same order as the panels in JoiningPanels: Image14 pairs with
// Panel1, Image48 with Panel11. Highlight images such as Image23 are left out on purpose, because
// a joined row's highlight stays enabled during the lock-out and would spoil the "nothing enabled"
// checks.
const char *const JoinButtons[] = {"Image14", "Image15",  "Image16",  "Image17", "Image18",
                                   "Image35", "Image36",  "Image48",  "Image49", "Image38",
                                   "Image39", "Image118", "Image146", "Image147"};

// shownPanels() reports in this order, not in order of panel number, so an expected list with more
// than one panel has to follow it: Panel1 before Panel6, but Panel11 before Panel8.
const char *const JoiningPanels[] = {"Panel1", "Panel2",  "Panel3",  "Panel4",  "Panel5",
                                     "Panel6", "Panel7",  "Panel11", "Panel12", "Panel8",
                                     "Panel9", "Panel10", "Panel13", "Panel14"};

// Collects the names of the joining panels that are not hidden. isHidden() reads the panel's own
// flag, so a panel counts as shown even if the main window is not on screen, where isVisible()
// would answer false.
QStringList shownPanels(const TForm1 &window) {
    QStringList shown;
    for (const char *panel : JoiningPanels)
        if (!window.control<QWidget>(QString::fromLatin1(panel))->isHidden())
            shown << QString::fromLatin1(panel);
    return shown;
}

// One enabled button is enough for true. EXPECT_FALSE on this therefore proves the whole list
// locked, while a true result does not prove it all unlocked; tests that need that loop over
// JoinButtons themselves.
bool anyJoinButtonEnabled(const TForm1 &window) {
    for (const char *button : JoinButtons)
        if (window.control<QWidget>(QString::fromLatin1(button))->isEnabled())
            return true;
    return false;
}

// Goes through the settings window's check box, so a test switches sounds by the same control a
// player has.
void setSounds(Client &client, bool on) {
    client.windows().settings->CheckBox1->setChecked(on);
}

// Maps a field number to the settings label that holds that program's path. Numbers run from 1 to
// 9, as in Launch::pathField and FailureCase::pathField.
QLabel *pathField(Client &client, int number) {
    TForm5 &settings = *client.windows().settings;
    QLabel *const fields[] = {settings.StaticText1, settings.StaticText2, settings.StaticText3,
                              settings.StaticText4, settings.StaticText5, settings.StaticText6,
                              settings.StaticText7, settings.StaticText8, settings.StaticText9};
    // The numbers count from one and the array from zero: field 1 is fields[0], field 9 is
    // fields[8]. There is no range check, so callers must stay within 1 to 9.
    return fields[number - 1];
}

using ServerListTest = ClientFixture;

// ---------------------------------------------------------------- joins end to end

// What a click must start: which path field's program, with which arguments.
struct Launch {
    const char *button;
    int pathField; // StaticText<n>
    // The arguments as the started program receives them, one list entry each: "+connect" and
    // "host:port" are two entries.
    QStringList args;
    const char *cue;
    bool locks; // a server join: panel, lock-out; else a voice tool
    // Read when locks is true; the voice tools leave it empty because they raise no panel.
    const char *panel;
};

// Builds the "host:port" form that both the join arguments and the address boxes use, so the two
// tables cannot differ in how they write it.
QString at(const QString &host, int port) {
    return host + QLatin1Char(':') + QString::number(port);
}

// The shared start of the Counter-Strike rows' arguments. Adding a list to it yields a new list,
// so the rows do not change each other's prefix.
const QStringList Cs{"-game", "cstrike", "+connect"};

const Launch Launches[] = {
    {"Image14", 1, Cs + QStringList{at(Site.csHostA, 27016)}, "tada.wav", true, "Panel1"},
    {"Image15", 1, Cs + QStringList{at(Site.csHostA, 27015)}, "tada.wav", true, "Panel2"},
    {"Image16", 1, Cs + QStringList{at(Site.csHostA, 27018)}, "tada.wav", true, "Panel3"},
    {"Image17", 1, Cs + QStringList{at(Site.csHostB, 27112)}, "tada.wav", true, "Panel4"},
    {"Image18", 1, Cs + QStringList{at(Site.csHostB, 27101), "+password", "pw??"}, "tada.wav", true,
     "Panel5"},
    {"Image35", 2, {"+connect", at(Site.codHost, 28963)}, "tada2.wav", true, "Panel6"},
    {"Image36",
     2,
     {"+connect", at(Site.codHost, 28965), "+password", "pw??"},
     "tada2.wav",
     true,
     "Panel7"},
    {"Image48", 3, {"+connect", at(Site.cod2Host, 28971)}, "tada2.wav", true, "Panel11"},
    {"Image49",
     3,
     {"+connect", at(Site.cod2Host, 28981), "+password", "pw??"},
     "tada2.wav",
     true,
     "Panel12"},
    {"Image38", 4, {"+connect", at(Site.cod2Host, 28970)}, "tada2.wav", true, "Panel8"},
    {"Image39",
     4,
     {"+connect", at(Site.cod2Host, 28980), "+password", "pw??"},
     "tada2.wav",
     true,
     "Panel9"},
    {"Image118",
     5,
     {"+gsa_gamespy", "1", "-cmdfile", "avp2cmds.txt", "+gsa", "1", "+gsa_ip", Site.avpHost,
      "+gsa_port", "27888"},
     "tada3.wav",
     true,
     "Panel10"},
    {"Image146", 7, {at(Site.unrealHost, 7777)}, "tada3.wav", true, "Panel13"},
    {"Image147", 8, {at(Site.unrealHost, 8778)}, "tada3.wav", true, "Panel14"},
    // the highlight images start the same
    {"Image23", 1, Cs + QStringList{at(Site.csHostA, 27016)}, "tada.wav", true, "Panel1"},
    {"Image149", 8, {at(Site.unrealHost, 8778)}, "tada3.wav", true, "Panel14"},
    // voice tools: the press cue, nothing passed
    {"Image132", 6, {}, "press.wav", false, ""},
    {"Image131", 6, {}, "press.wav", false, ""},
    {"Image134", 9, {}, "press.wav", false, ""},
    {"Image135", 9, {}, "press.wav", false, ""},
};

// The client with the real launcher as main() makes it: Wine as data.dat names it.
class RealLauncherFixture : public ClientFixture {
protected:
    // Takes the recording services of the base fixture and swaps in the real launcher, so cues,
    // browser and web views are still recorded while programs really start.
    ClientServices clientServices() override {
        ClientServices services = ClientFixture::clientServices();
        // The members are filled by position, so the launcher must stay second and the rest must
        // keep the order of ClientServices.
        return ClientServices{services.site,       launcher,        services.browser,
                              services.cuePlayer,  services.beeper, services.webViews,
                              services.gameRecords};
    }

    // Receives the function and not its result. The launcher is built before a test body runs, and
    // LaunchFailureTest writes its Wine command to data.dat only in the body, so the value has to
    // be fetched later than construction.
    ProcessLauncher launcher{settings::currentWineCommand};
};

// Each path field points at its own copy of the recorder, so the working folder shows
// which field a click read.
class JoinTest : public RealLauncherFixture, public ::testing::WithParamInterface<Launch> {
protected:
    // The base SetUp comes first because folder() and client() are used straight after it. A
    // failed ASSERT in here makes the framework skip the test body, so no click runs against
    // half-prepared folders.
    void SetUp() override {
        RealLauncherFixture::SetUp();
        // Created here and not in the member's initialiser because its path depends on the test's
        // folder.
        log = std::make_unique<RecorderLog>(folder() + "/recorder.log");
        // A child process inherits the environment as it is at its start, so the log's location
        // has to be exported before the click.
        log->exportToEnvironment();
        for (int field = 1; field <= 9; ++field) {
            const QString games = QStringLiteral("%1/games/field%2/").arg(folder()).arg(field);
            ASSERT_TRUE(QDir().mkpath(games));
            ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, games + "game"));
            // Field 3, for example, points at games/field3/game. The program file has the same
            // name in each folder, so the folder alone tells the fields apart.
            pathField(client(), field)->setText(games + "game");
        }
        // The cue is among the things checked, and with sounds off a click's cue may be held back.
        setSounds(client(), true);
    }

    // Must name the same folders that SetUp() creates; the started program's working folder is
    // compared with it.
    QString gamesFolder(int field) const {
        return QStringLiteral("%1/games/field%2").arg(folder()).arg(field);
    }

    std::unique_ptr<RecorderLog> log;
};

// Clicks one image and checks two sides: first what the window did at once, then what the separate
// recorder process wrote down about its arguments and working folder.
TEST_P(JoinTest, ClickStartsTheRightProgramWithItsArguments) {
    const Launch &c = GetParam();
    // A highlight such as Image23 is normally brought up by the pointer resting on its row. No
    // pointer moves in this test, so the image is shown by hand; for a base image that is already
    // shown this changes nothing.
    main().control<QWidget>(QString::fromLatin1(c.button))->show();

    clickMain(QString::fromLatin1(c.button));

    // The window's state right after the click, before the 1.8 s minimise can fire while
    // the started program takes its time.
    EXPECT_EQ(services_.cues.played, QStringList{QString::fromLatin1(c.cue)});
    // A join shows its own panel and no other; a voice tool shows none, hence the empty list.
    EXPECT_EQ(shownPanels(main()),
              c.locks ? QStringList{QString::fromLatin1(c.panel)} : QStringList{});
    EXPECT_EQ(anyJoinButtonEnabled(main()), !c.locks);
    // Timer2 ends the lock-out and Timer3 minimises the client. Both belong to a server join, so a
    // voice tool must start neither.
    EXPECT_EQ(main().Timer2->isActive(), c.locks);
    EXPECT_EQ(main().Timer3->isActive(), c.locks);
    // Joins leave the cue flag alone; the voice tools' press cue sets it.
    EXPECT_EQ(main().hoverCueFlag(), c.locks ? "0" : "1");

    // The recorder is another process and writes in its own time, so the test waits for one record
    // instead of reading the log at once.
    const auto records = log->waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args, c.args);
    // The working folder reveals which path field was read. Both sides are made canonical because
    // a temporary folder may be reached through a symbolic link, and the two spellings would then
    // differ as text.
    EXPECT_EQ(QFileInfo(records[0].cwd).canonicalFilePath(),
              QFileInfo(gamesFolder(c.pathField)).canonicalFilePath());
}

// Test names must be unique and made of letters, digits or underscores. The button names satisfy
// that, as no image appears twice in the table.
INSTANTIATE_TEST_SUITE_P(Catalogue, JoinTest, ::testing::ValuesIn(Launches),
                         [](const auto &test) { return std::string(test.param.button); });

// ---------------------------------------------------------------- password boxes

struct PasswordCase {
    const char *name;
    bool clear;         // empty the box first
    const char *typed;  // keys typed into it
    const char *pasted; // then pasted into it
    // The text expected after the conversion to lower case, with blanks kept as they were entered.
    QString password;   // what follows "+password "
};

class PasswordTest : public ClientFixture, public ::testing::WithParamInterface<PasswordCase> {};

// Runs both boxes in one window, one after the other. The text is compared as a whole string, so a
// lost, doubled or trimmed blank shows: "two  words " must keep its two inner blanks and the one
// at its end.
TEST_P(PasswordTest, BoxTextFollowsTheFixedPartUnchanged) {
    const PasswordCase &c = GetParam();
    // Row 5 and its box Edit1, row 11 and its box Edit2.
    for (const auto &[button, box, fixed] :
         {std::tuple{"Image18", "Edit1", "-game cstrike +connect " + Site.csHostB + ":27101 "},
          std::tuple{"Image39", "Edit2", "+connect " + Site.cod2Host + ":28980 "}}) {
        SCOPED_TRACE(box);
        auto *edit = main().control<QLineEdit>(QString::fromLatin1(box));
        if (c.clear)
            edit->clear();
        // An empty string sends no keys, so the cases that only paste or only clear pass through
        // here unchanged.
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        // An empty entry means no paste at all, which also leaves the clipboard as it was.
        if (*c.pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            edit->paste();
        }
        services_.launcher.launches.clear();
        // The first pass of the loop joins a server and so locks the list. Running the unlock
        // handler directly makes Image39 clickable for the second pass without waiting for the
        // timer; the launches are cleared for the same reason, so that one launch is counted per
        // box.
        main().Timer2Timer();

        clickMain(QString::fromLatin1(button));

        ASSERT_EQ(services_.launcher.launches.size(), 1u);
        EXPECT_EQ(services_.launcher.launches[0].parameters, fixed + "+password " + c.password);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PasswordTest,
    ::testing::Values(PasswordCase{"Untouched", false, "", "", "pw??"},
                      PasswordCase{"Empty", true, "", "", ""},
                      PasswordCase{"BlanksInside", true, "two  words ", "", "two  words "},
                      PasswordCase{"CapitalsTypedAsLowerCase", true, "SeCreT", "", "secret"},
                      PasswordCase{"CzechCapitalsPasted", true, "", "ŽLUŤOUČKÝ", "žluťoučký"},
                      PasswordCase{"AppendedToTheInitialText", false, "X", "", "pw??x"}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(ServerListTest, PasswordBoxesStartAsPwBlackWithWhiteText) {
    for (const char *name : {"Edit1", "Edit3", "Edit4", "Edit2"}) {
        SCOPED_TRACE(name);
        auto *box = main().control<QLineEdit>(QString::fromLatin1(name));
        EXPECT_EQ(box->text(), "pw??");
        // Applies the style to a widget that may not have been shown yet; without it the grab
        // could catch the box before its colours are set.
        box->ensurePolished();
        const QImage pixels = box->grab().toImage();
        // Samples a pixel three in from the right and bottom edges, clear of the frame and of the
        // short text at the left, so it holds the background colour.
        EXPECT_EQ(QColor(pixels.pixel(box->width() - 3, box->height() - 3)), QColor(Qt::black));
    }
}

// ---------------------------------------------------------------- lock-out

class LockOutTest : public ClientFixture {
protected:
    // Shows the window for real, since these tests depend on pointer moves and on minimising, then
    // parks the pointer away from the buttons so that a later move onto one counts as entering it.
    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_TRUE(showMainWindow(main()));
        QTest::mouseMove(&main(), {285, 250});
    }
};

// The first click locks the list, so the two that follow land on disabled images: one launch and
// one panel remain, both from Image14.
TEST_F(LockOutTest, SecondClickOnABaseImageDoesNothing) {
    clickMain("Image14");
    clickMain("Image15");
    clickMain("Image147");
    EXPECT_EQ(services_.launcher.launches.size(), 1u);
    EXPECT_EQ(shownPanels(main()), QStringList{"Panel1"});
}

TEST_F(LockOutTest, JoinedRowsHighlightLaunchesAgainWithoutMovingTheDeadlines) {
    // Moving onto the base image brings up its highlight, which then lies on top and takes the
    // click.
    QTest::mouseMove(&main(), centreOf(main(), "Image14"));
    ASSERT_FALSE(main().control<QWidget>("Image23")->isHidden());
    clickMain("Image23");
    // Both remaining times are read just after the first join. A restart by the second click would
    // set them back to the full interval, which is what the later comparisons detect.
    const int lockLeft = main().Timer2->remainingTime();
    const int minimiseLeft = main().Timer3->remainingTime();
    // Lets time pass so that the difference shows in milliseconds. Of a 1.8 s interval about 1780
    // ms are left after this wait, while a restarted timer would be back near 1800.
    QTest::qWait(20);

    // Beside the "JOINING..." panel, which now lies over the button's middle.
    QTest::mouseClick(main().control<QWidget>("Image23"), Qt::LeftButton, {}, QPoint(3, 3));

    // The highlight is not part of the lock, so the same row launches a second time.
    EXPECT_EQ(services_.launcher.launches.size(), 2u);
    EXPECT_LT(main().Timer2->remainingTime(), lockLeft) << "the lock-out was restarted";
    EXPECT_LT(main().Timer3->remainingTime(), minimiseLeft) << "the minimise was restarted";
    EXPECT_TRUE(main().control<QWidget>("Image23")->isEnabled());
}

TEST_F(LockOutTest, MovesOverALockedButtonReachTheBackground) {
    clickMain("Image14");
    QTest::mouseMove(&main(), centreOf(main(), "Image20")); // banlist: cue flag "1" with sounds
    setSounds(client(), true);
    QTest::mouseMove(&main(), centreOf(main(), "Image27"));
    // The flag must stand at "1" before the move that is tested, or finding "0" afterwards would
    // prove nothing.
    ASSERT_EQ(main().hoverCueFlag(), "1");

    QTest::mouseMove(&main(), centreOf(main(), "Image16"));

    EXPECT_TRUE(main().control<QWidget>("Image24")->isHidden()) << "a locked button lit up";
    EXPECT_TRUE(main().control<QWidget>("Image28")->isHidden());
    // The change from "1" to "0" is the trace that the move got past the disabled button to what
    // lies behind it.
    EXPECT_EQ(main().hoverCueFlag(), "0");
}

// Calls the timer handlers directly, the short one and then the long one, so that the order of a
// real join is followed without waiting for either interval.
TEST_F(LockOutTest, MinimiseAfterTheShortTimerAndUnlockAfterTheLongOne) {
    clickMain("Image35");
    main().Timer3Timer();
    EXPECT_TRUE(main().isMinimized());
    // The minimise happens once per start of the timer; left running, it would minimise the client
    // again after the player restored it.
    EXPECT_FALSE(main().Timer3->isActive());

    // Restored within the lock-out: still locked, panel still there.
    main().restoreClient();
    EXPECT_FALSE(main().isMinimized());
    EXPECT_EQ(shownPanels(main()), QStringList{"Panel6"});
    EXPECT_FALSE(anyJoinButtonEnabled(main()));

    // Ends the lock-out: the panel goes, the timer stops, and each of the join buttons is enabled
    // again.
    main().Timer2Timer();
    EXPECT_FALSE(main().Timer2->isActive());
    EXPECT_TRUE(shownPanels(main()).isEmpty());
    for (const char *button : JoinButtons)
        EXPECT_TRUE(main().control<QWidget>(QString::fromLatin1(button))->isEnabled()) << button;
    // A different row is clicked to show that the list really accepts joins, beyond the enabled
    // flags.
    clickMain("Image36");
    EXPECT_EQ(services_.launcher.launches.size(), 2u);
}

// ---------------------------------------------------------------- starts that do not last

class EarlyEndTest : public LockOutTest {
protected:
    // Closes the messages a test left behind before the base fixture is torn down. Each close()
    // takes one box off the screen, so the loop ends when none is shown.
    void TearDown() override {
        while (QMessageBox *box = shownLaunchFailure())
            box->close();
        LockOutTest::TearDown();
    }
    // An end by exit status; the signal stays at its default. A test for an end by signal fills
    // that field itself.
    static EarlyEnd endedWith(int status) {
        EarlyEnd end;
        end.exitStatus = status;
        return end;
    }
    // The full state after a failure that leaves no live join: no panel, neither timer running,
    // and each join button enabled. It does not look at whether the client is minimised, because
    // that differs between the tests.
    void expectReady() {
        EXPECT_TRUE(shownPanels(main()).isEmpty());
        EXPECT_FALSE(main().Timer2->isActive());
        EXPECT_FALSE(main().Timer3->isActive()) << "the client would still minimise";
        for (const char *button : JoinButtons)
            EXPECT_TRUE(main().control<QWidget>(QString::fromLatin1(button))->isEnabled())
                << button;
    }
};

// The game ended with a failure after the join had minimised the client: the player is
// told, the client is back and the list is ready for another try.
TEST_F(EarlyEndTest, AfterTheMinimiseTheClientComesBack) {
    // A recognisable path, since the message's first line is checked against it.
    pathField(client(), 2)->setText("/hry/cod/CoDMP");
    clickMain("Image35");
    // Stands in for the 1.8 s timer running out, so the failure arrives while the client is
    // minimised by the join.
    main().Timer3Timer();
    ASSERT_TRUE(main().isMinimized());

    // Reports the end to the most recent start. Tests with two joins use earlyEndHandlers instead,
    // indexed in the order of the launches.
    services_.launcher.endLastStart(endedWith(1));

    EXPECT_FALSE(main().isMinimized());
    expectReady();
    QMessageBox *told = shownLaunchFailure();
    ASSERT_NE(told, nullptr) << "nothing was said";
    EXPECT_EQ(told->windowTitle(), "Program nelze spustit");
    EXPECT_EQ(told->text(), "/hry/cod/CoDMP\nProgram skončil hned po spuštění (stav 1).");
    // Clicks another row, because a list that merely looked ready would not launch a second time.
    clickMain("Image36");
    EXPECT_EQ(services_.launcher.launches.size(), 2u) << "the list stayed locked";
}

// Before the minimise: it never comes.
TEST_F(EarlyEndTest, BeforeTheMinimiseItNeverComes) {
    switchLanguage(client(), language::Language::English);
    clickMain("Image146");
    // Only the signal is set here, so the message must name the signal and not an exit status.
    EarlyEnd end;
    end.signal = 11;
    services_.launcher.endLastStart(end);

    EXPECT_FALSE(main().isMinimized());
    expectReady();
    ASSERT_NE(shownLaunchFailure(), nullptr);
    // The first line is "cesta", the text a path field holds until a path is chosen; this test
    // does not set one.
    EXPECT_EQ(shownLaunchFailure()->text(),
              "cesta\nThe program was ended right after its start (signal 11).");
}

// A launcher that hands over to the game ends with status 0: that is a start.
TEST_F(EarlyEndTest, StatusZeroIsAStartAsEver) {
    clickMain("Image14");
    services_.launcher.endLastStart(endedWith(0));

    EXPECT_EQ(shownLaunchFailure(), nullptr);
    // Nothing of the join is undone: panel, lock-out and the coming minimise all stay as they
    // were.
    EXPECT_EQ(shownPanels(main()), QStringList{"Panel1"});
    EXPECT_TRUE(main().Timer2->isActive());
    EXPECT_TRUE(main().Timer3->isActive());
}

// The player minimised the client: it stays so, and the balloon or window tells.
TEST_F(EarlyEndTest, AClientThePlayerMinimisedStaysMinimised) {
    clickMain("Image14");
    // The player's own minimise, made while Timer3 is still pending. The failure may undo only
    // what the join did, so the window has to stay down although everything else is reset.
    main().minimiseClient();
    services_.launcher.endLastStart(endedWith(1));

    EXPECT_TRUE(main().isMinimized());
    expectReady();
}

// Game A fails late, after the player came back and joined B: B keeps its panel,
// lock-out and minimise; A's failure is told all the same. B's own failure then brings
// the client back, since B minimised it.
TEST_F(EarlyEndTest, ALateFailureLeavesTheNextJoinAlone) {
    clickMain("Image14");
    // Runs both timers of game A, so its minimise is done and its lock-out over before B is
    // joined. From then on A owns nothing on the screen.
    main().Timer3Timer();
    main().Timer2Timer();
    main().restoreClient();
    clickMain("Image35");
    main().Timer3Timer();
    ASSERT_TRUE(main().isMinimized());
    ASSERT_EQ(services_.launcher.launches.size(), 2u);

    // Index 0 is game A, the first launch. B is the newer one, so endLastStart() would report the
    // wrong game here.
    services_.launcher.earlyEndHandlers[0](endedWith(1));

    ASSERT_NE(shownLaunchFailure(), nullptr) << "A's failure was not told";
    // Closed so that the steps below start without A's message on the screen.
    shownLaunchFailure()->close();
    EXPECT_TRUE(main().isMinimized()) << "A's failure undid B's minimise";
    EXPECT_EQ(shownPanels(main()), QStringList{"Panel6"});
    EXPECT_TRUE(main().Timer2->isActive()) << "B's lock-out ended";
    EXPECT_FALSE(anyJoinButtonEnabled(main()));

    // Now the newest start, B, fails. Its minimise is the one in force, so this time the client
    // returns and the list is freed.
    services_.launcher.endLastStart(endedWith(1));
    EXPECT_FALSE(main().isMinimized());
    expectReady();
}

// Where the minimise stands when the games of two joins of one lock-out fail.
enum class Minimise {
    Pending,         // not yet done
    DoneForBoth,     // done after both joins
    DoneForTheFirst, // done after the first; the second's is on its way
    DoneForEach,     // done after the first, and again after the second while minimised
};

struct SharedLockOutCase {
    const char *label;
    Minimise minimise;
    int failsFirst; // the join whose game fails first: 0 the first, 1 the second
    // What stands after that first failure.
    QStringList panels;
    // Whether Timer3 must still be running after the first failure.
    bool minimisePending;
    // Whether the client must still be minimised after the first failure.
    bool minimised;
};

class SharedLockOutTest : public EarlyEndTest,
                          public ::testing::WithParamInterface<SharedLockOutCase> {};

// Two joins in one lock-out, the second handed over from the command line (row 6). The
// first failure takes only its own panel; the lock-out stays on the first join's
// schedule, and a minimise stays while a join it is for lives. The second failure
// leaves nothing: the list is ready and the client back.
TEST_P(SharedLockOutTest, OnlyTheLastFailureEndsWhatTheJoinsShare) {
    const SharedLockOutCase &c = GetParam();
    clickMain("Image14");
    // Read before the second join, so a lock-out restarted by that join would show as a longer
    // remaining time.
    const int lockLeft = main().Timer2->remainingTime();
    // For these two cases the minimise comes between the joins, so it is done for the first join
    // alone.
    if (c.minimise == Minimise::DoneForTheFirst || c.minimise == Minimise::DoneForEach)
        main().Timer3Timer();
    QTest::qWait(20);
    // Joins without a click, since the base images are disabled by now. The rows count from zero,
    // so index 5 is row 6, the one with Panel6.
    main().serverList().JoinServer(catalogue::rows()[5]);
    // Here the minimise follows both joins. In DoneForEach it is the second one, on a client that
    // is already minimised.
    if (c.minimise == Minimise::DoneForBoth || c.minimise == Minimise::DoneForEach)
        main().Timer3Timer();
    ASSERT_EQ(shownPanels(main()), (QStringList{"Panel1", "Panel6"}));
    // Checks the starting point: in all cases but Pending the client is minimised, even where the
    // second join's own minimise has yet to come.
    ASSERT_EQ(main().isMinimized(), c.minimise != Minimise::Pending);

    services_.launcher.earlyEndHandlers[c.failsFirst](endedWith(1));

    ASSERT_NE(shownLaunchFailure(), nullptr) << "the first failure was not told";
    shownLaunchFailure()->close();
    // The join that failed loses its panel and the other keeps its own.
    EXPECT_EQ(shownPanels(main()), c.panels);
    EXPECT_TRUE(main().Timer2->isActive()) << "the lock-out ended with a join still alive";
    EXPECT_LT(main().Timer2->remainingTime(), lockLeft) << "the lock-out was restarted";
    EXPECT_FALSE(anyJoinButtonEnabled(main()));
    // Take DoneForTheFirst. If the first join fails, its minimise is undone and the second's is
    // still pending: true and false here. If the second fails, its pending minimise is cancelled
    // while the first's stands: false and true.
    EXPECT_EQ(main().Timer3->isActive(), c.minimisePending);
    EXPECT_EQ(main().isMinimized(), c.minimised);

    // The other join: 1 - 0 gives the second, 1 - 1 the first.
    services_.launcher.earlyEndHandlers[1 - c.failsFirst](endedWith(1));

    EXPECT_NE(shownLaunchFailure(), nullptr) << "the second failure was not told";
    EXPECT_FALSE(main().isMinimized());
    expectReady();
}

// Four positions of the minimise, each with either join failing first, make the eight cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedLockOutTest,
    ::testing::Values(
        SharedLockOutCase{"PendingFirstFails", Minimise::Pending, 0, {"Panel6"}, true, false},
        SharedLockOutCase{"PendingSecondFails", Minimise::Pending, 1, {"Panel1"}, true, false},
        SharedLockOutCase{
            "DoneForBothFirstFails", Minimise::DoneForBoth, 0, {"Panel6"}, false, true},
        SharedLockOutCase{
            "DoneForBothSecondFails", Minimise::DoneForBoth, 1, {"Panel1"}, false, true},
        // The minimise done was the first's alone; the second's is still to come.
        SharedLockOutCase{
            "DoneForTheFirstFirstFails", Minimise::DoneForTheFirst, 0, {"Panel6"}, true, false},
        SharedLockOutCase{
            "DoneForTheFirstSecondFails", Minimise::DoneForTheFirst, 1, {"Panel1"}, false, true},
        SharedLockOutCase{
            "DoneForEachFirstFails", Minimise::DoneForEach, 0, {"Panel6"}, false, true},
        SharedLockOutCase{
            "DoneForEachSecondFails", Minimise::DoneForEach, 1, {"Panel1"}, false, true}),
    [](const auto &test) { return std::string(test.param.label); });

// The joined row's highlight, still under the pointer, joins the same row again: the
// row's panel is both joins', so it stays until both games failed, in either order.
TEST_F(EarlyEndTest, TheSameRowJoinedTwiceKeepsItsPanelWhileOneLives) {
    for (const int failsFirst : {0, 1}) {
        SCOPED_TRACE(failsFirst == 0 ? "the first fails first" : "the second fails first");
        // Launches and handlers pile up over the two passes. The first pass uses handlers 0 and 1,
        // the second starts at 2 and uses 2 and 3.
        const size_t first = services_.launcher.launches.size();
        // The failure at the end of a pass darkens the highlight, so the pointer has to leave the
        // row and come back to light it again.
        QTest::mouseMove(&main(), {285, 250});
        QTest::mouseMove(&main(), centreOf(main(), "Image14"));
        clickMain("Image23");
        // Beside the "JOINING..." panel, which now lies over the button's middle.
        QTest::mouseClick(main().control<QWidget>("Image23"), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(services_.launcher.launches.size(), first + 2);

        // With failsFirst at 1 this is the second join's handler, and the later call picks first +
        // 1 - 1, the first join's.
        services_.launcher.earlyEndHandlers[first + failsFirst](endedWith(1));

        // Panel1 belongs to both joins of the row, so removing it with the first failure would be
        // wrong while the other game still runs.
        EXPECT_EQ(shownPanels(main()), QStringList{"Panel1"});
        EXPECT_TRUE(main().Timer2->isActive());
        EXPECT_TRUE(main().Timer3->isActive());
        EXPECT_FALSE(anyJoinButtonEnabled(main()));

        services_.launcher.earlyEndHandlers[first + 1 - failsFirst](endedWith(1));
        expectReady();
    }
}

// A join after the 7 s end starts a lock-out and a minimise of its own: the earlier
// join, whose game lives on, has no part in them, so this join's failure ends both.
TEST_F(EarlyEndTest, AJoinAfterTheLockOutEndedSharesNothingWithTheOneBefore) {
    clickMain("Image14");
    // Runs the first join's minimise and unlock to their end without reporting any end of its
    // game, so that game counts as alive for the rest of the test.
    main().Timer3Timer();
    main().Timer2Timer();
    main().restoreClient();
    clickMain("Image35");
    main().Timer3Timer();
    ASSERT_TRUE(main().isMinimized());

    // Only the second join fails. The client must come back even though the first game lives on,
    // because the minimise in force came from the second.
    services_.launcher.endLastStart(endedWith(1));

    EXPECT_FALSE(main().isMinimized()) << "the first join kept the client minimised";
    expectReady();
}

// A voice tool has no panel, lock-out or minimise to undo, yet its early end must reach the player
// by the same message.
TEST_F(EarlyEndTest, AVoiceToolThatDoesNotLastIsTold) {
    clickMain("Image132");
    services_.launcher.endLastStart(endedWith(2));

    ASSERT_NE(shownLaunchFailure(), nullptr);
    EXPECT_EQ(shownLaunchFailure()->text(), "cesta\nProgram skončil hned po spuštění (stav 2).");
}

// Counts the failure messages on the screen by their object name. The list of top-level widgets
// includes hidden ones, so visibility is tested too; each match adds one.
int shownLaunchFailures() {
    int shown = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += window->objectName() == LaunchFailureWindowName && window->isVisible();
    return shown;
}

// Each failed try says so, and the newest message replaces the one before.
TEST_F(EarlyEndTest, TwentyFailedJoinsLeaveOneMessage) {
    // Each early end frees the list again, which is what lets the next click on the same button
    // launch. The attempt number serves as exit status, so each message differs from the one
    // before.
    for (int attempt = 1; attempt <= 20; ++attempt) {
        clickMain("Image35");
        services_.launcher.endLastStart(endedWith(attempt));
    }
    // From here the launcher refuses the start itself instead of reporting an end later, which
    // takes the message down its other route.
    services_.launcher.outcome = LaunchOutcome::FileMissing;
    clickMain("Image35"); // and one that fails at once

    EXPECT_EQ(shownLaunchFailures(), 1);
    ASSERT_NE(shownLaunchFailure(), nullptr);
    // The text is that of the refused start, not the one for status 20, so the box left on the
    // screen is the newest.
    EXPECT_EQ(shownLaunchFailure()->text(), "cesta\nSoubor nebyl nalezen.");
}

// The pointer goes to the message: the button it lit up is dark again, whether the start
// failed at once or the game ended early.
TEST_F(EarlyEndTest, TheLitJoinButtonGoesDarkWhenItsFailureIsTold) {
    // The highlight of Image35, brought up by moving the pointer onto that image.
    QWidget *lit = main().control<QWidget>("Image40");
    QTest::mouseMove(&main(), centreOf(main(), "Image35"));
    ASSERT_TRUE(lit->isVisible());
    clickMain("Image35");
    ASSERT_TRUE(lit->isVisible()) << "the join itself keeps the pointer's highlight";
    services_.launcher.endLastStart(endedWith(1));
    EXPECT_TRUE(lit->isHidden()) << "lit after the early end was told";

    services_.launcher.outcome = LaunchOutcome::FileMissing;
    // The highlight was darkened by the first failure. Moving off and on again lights it, so the
    // second half starts from the same state as the first.
    QTest::mouseMove(&main(), {285, 250});
    QTest::mouseMove(&main(), centreOf(main(), "Image35"));
    ASSERT_TRUE(lit->isVisible());
    clickMain("Image35");
    ASSERT_NE(shownLaunchFailure(), nullptr);
    EXPECT_TRUE(lit->isHidden()) << "lit after the failed start was told";
}

// Leaving the window straight from a join button crosses no background.
TEST_F(LockOutTest, LeavingTheWindowFromAJoinButtonDarkensIt) {
    // Two rows from the two ends of the list, each with its highlight.
    for (const auto &[button, highlight] :
         {std::pair{"Image14", "Image23"}, std::pair{"Image147", "Image149"}}) {
        SCOPED_TRACE(button);
        QTest::mouseMove(&main(), centreOf(main(), button));
        QWidget *lit = main().control<QWidget>(QString::fromLatin1(highlight));
        ASSERT_TRUE(lit->isVisible());
        // Sent by hand to the window itself: a pointer move out of the window would be another
        // event, and a move inside it would cross the background, which is the path this test must
        // not take.
        QEvent left(QEvent::Leave);
        QApplication::sendEvent(&main(), &left);
        EXPECT_TRUE(lit->isHidden());
    }
}

TEST_F(LockOutTest, VoiceToolsAndAddressPanelsWorkDuringTheLockOut) {
    clickMain("Image14");
    clickMain("Image132");
    clickMain("Image132");
    clickMain("Image57");
    // One join and two starts of the voice tool; opening the address panel launches nothing.
    EXPECT_EQ(services_.launcher.launches.size(), 3u);
    EXPECT_FALSE(main().control<QWidget>("ip1")->isHidden());
    // Unlocking hides the joining panels. The address panel opened in the meantime is the player's
    // and has to survive that.
    main().Timer2Timer();
    EXPECT_FALSE(main().control<QWidget>("ip1")->isHidden()) << "the lock-out closed a panel";
}

// ---------------------------------------------------------------- starts that fail

struct FailureCase {
    const char *label;
    const char *button;
    // The settings field that receives the path, numbered as for pathField().
    int pathField;
    const char *path; // "%" stands for the app folder
    const char *file; // made before the click, without the right to run it
    const char *wine; // data.dat's choice of Wine
    language::Language language;
    const char *title;
    // The second line of the message; the first is the path itself.
    const char *reason;
};

class LaunchFailureTest : public RealLauncherFixture,
                          public ::testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override {
        while (QMessageBox *box = shownLaunchFailure())
            box->close();
        RealLauncherFixture::TearDown();
    }
    // Replaces each "%" with the test's folder, which is not known when the case table is built:
    // "%/no/wine" becomes the folder followed by "/no/wine". Text without the sign passes through
    // unchanged.
    QString expand(const char *text) const {
        return QString::fromUtf8(text).replace('%', folder());
    }
};

// Sets up one reason for a start to fail, clicks, and checks both the message and that no part of
// a join was left behind. The real launcher is used, so the reasons come from the actual file
// system.
TEST_P(LaunchFailureTest, PlayerIsToldWhyAndTheListStaysReady) {
    const FailureCase &c = GetParam();
    if (*c.file) {
        // The file may lie in subfolders that do not exist yet, such as games/cod, so its folder
        // is made first.
        QDir().mkpath(QFileInfo(appFile(QString::fromUtf8(c.file))).path());
        writeAppFile(QString::fromUtf8(c.file), "MZ");
    }
    // Written before the click, when the launcher needs the command. It lies in the test's own
    // folder, so a Wine installed on the machine is not what the missing-Wine case names.
    writeAppFile("data.dat", "[Wine]\r\ncommand=" + expand(c.wine).toUtf8() + "\r\n");
    // The Czech cases need no switch, as the client starts in Czech.
    if (c.language == language::Language::English)
        switchLanguage(client(), c.language);
    pathField(client(), c.pathField)->setText(expand(c.path));
    ASSERT_TRUE(showMainWindow(main()));

    clickMain(QString::fromLatin1(c.button));

    QMessageBox *told = shownLaunchFailure();
    ASSERT_NE(told, nullptr) << "nothing was said";
    EXPECT_EQ(told->windowTitle(), QString::fromUtf8(c.title));
    // The whole text is path, line break and reason. For the password row this also proves that
    // neither the arguments nor the password appear in it.
    EXPECT_EQ(told->text(), expand(c.path) + "\n" + QString::fromUtf8(c.reason));
    // The path is free text; as rich text, characters such as "<" in it could be taken for markup
    // and vanish from the message.
    EXPECT_EQ(told->textFormat(), Qt::PlainText);
    EXPECT_FALSE(told->isModal()) << "the player must reach the settings";
    EXPECT_TRUE(shownPanels(main()).isEmpty());
    EXPECT_FALSE(main().Timer2->isActive());
    EXPECT_FALSE(main().Timer3->isActive()) << "the client would minimise";
    for (const char *button : JoinButtons)
        EXPECT_TRUE(main().control<QWidget>(QString::fromLatin1(button))->isEnabled()) << button;
}

// Covers a path that was not chosen, a missing file, a Windows program without Wine, a password
// row and a voice tool without the right to run, spread over both languages.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchFailureTest,
    ::testing::Values(FailureCase{"placeholder", "Image15", 1, "cesta", "", "",
                                  language::Language::Czech, "Program nelze spustit",
                                  "Cesta k programu není zvolena. Zvolte ji v nastavení."},
                      FailureCase{"missing_file_in_english", "Image146", 7, "%/games/ut/ut-bin", "",
                                  "", language::Language::English, "Cannot start the program",
                                  "The file was not found."},
                      FailureCase{"windows_game_without_wine", "Image35", 2,
                                  "%/games/cod/CoDMP.exe", "games/cod/CoDMP.exe", "%/no/wine",
                                  language::Language::Czech, "Program nelze spustit",
                                  "Program pro Windows potřebuje Wine, ale Wine nebyl nalezen."},
                      FailureCase{"password_row_keeps_its_password_out", "Image18", 1,
                                  "%/games/cs/hl", "", "", language::Language::English,
                                  "Cannot start the program", "The file was not found."},
                      FailureCase{"voice_tool_not_executable", "Image132", 6,
                                  "%/voice/ventrilo.txt", "voice/ventrilo.txt", "",
                                  language::Language::English, "Cannot start the program",
                                  "The file may not be executed."}),
    [](const auto &test) { return std::string(test.param.label); });

// Once the path is right, the same button joins as ever.
TEST_F(LaunchFailureTest, FixedPathJoinsOnTheNextClick) {
    // Exported before the first click, so the log would also catch a program started by the
    // attempt that must fail.
    RecorderLog log(folder() + "/recorder.log");
    log.exportToEnvironment();
    ASSERT_TRUE(showMainWindow(main()));
    // The path field still holds its placeholder, so this click fails and leaves the list ready
    // for the next.
    clickMain("Image15");
    ASSERT_NE(shownLaunchFailure(), nullptr);

    ASSERT_TRUE(QDir().mkpath(folder() + "/games/cs"));
    ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, folder() + "/games/cs/hl"));
    pathField(client(), 1)->setText(folder() + "/games/cs/hl");
    clickMain("Image15");

    EXPECT_EQ(shownPanels(main()), QStringList{"Panel2"});
    EXPECT_TRUE(main().Timer3->isActive());
    const auto records = log.waitFor(1);
    // Exactly one record: the failed click started nothing, and the second started the program
    // once.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args,
              (QStringList{"-game", "cstrike", "+connect", Site.csHostA + ":27015"}));
}

// ---------------------------------------------------------------- address panels

struct AddressRow {
    const char *info;
    // Shown while the panel is open; a click on it closes the panel again.
    const char *highlight;
    const char *panel;
    const char *box;
    const char *close;
    // The join button that the open panel covers.
    const char *join;
    QString address;
};

// One row per server, with the same host and port as its join in Launches. For rows with a
// password, such as Image18, the box holds the address alone.
const AddressRow AddressRows[] = {
    {"Image57", "Image69", "ip1", "Edit5", "Image68", "Image14", at(Site.csHostA, 27016)},
    {"Image58", "Image73", "ip2", "Edit6", "Image72", "Image15", at(Site.csHostA, 27015)},
    {"Image59", "Image74", "ip3", "Edit7", "Image85", "Image16", at(Site.csHostA, 27018)},
    {"Image60", "Image75", "ip4", "Edit8", "Image88", "Image17", at(Site.csHostB, 27112)},
    {"Image61", "Image76", "ip5", "Edit9", "Image91", "Image18", at(Site.csHostB, 27101)},
    {"Image62", "Image77", "ip6", "Edit10", "Image94", "Image35", at(Site.codHost, 28963)},
    {"Image63", "Image78", "ip7", "Edit11", "Image97", "Image36", at(Site.codHost, 28965)},
    {"Image64", "Image79", "ip8", "Edit12", "Image100", "Image48", at(Site.cod2Host, 28971)},
    {"Image65", "Image80", "ip9", "Edit13", "Image103", "Image49", at(Site.cod2Host, 28981)},
    {"Image66", "Image81", "ip10", "Edit14", "Image106", "Image38", at(Site.cod2Host, 28970)},
    {"Image67", "Image82", "ip11", "Edit15", "Image109", "Image39", at(Site.cod2Host, 28980)},
    {"Image120", "Image121", "ipavp", "Edit16", "Image124", "Image118", at(Site.avpHost, 27888)},
    {"Image136", "Image129", "iput", "Edit17", "Image142", "Image146", at(Site.unrealHost, 7777)},
    {"Image138", "Image139", "iput2004", "Edit18", "Image145", "Image147",
     at(Site.unrealHost, 8778)},
};

class AddressPanelTest : public ClientFixture, public ::testing::WithParamInterface<AddressRow> {
protected:
    QWidget *widget(const char *name) { return main().control<QWidget>(QString::fromLatin1(name)); }
    bool open() { return !widget(GetParam().panel)->isHidden(); }
    // What a click at the join button's centre would reach.
    bool joinReachable() {
        const QWidget *join = widget(GetParam().join);
        // childAt() returns the topmost visible child at that point, so a panel lying over the
        // button is found in its place. Comparing pointers thus tells whether a click would get
        // through.
        return main().childAt(centreOf(main(), GetParam().join)) == join;
    }
};

// Opens the panel twice and closes it once by the highlight and once by the close image. The join
// button must be covered while the panel is open and reachable again afterwards.
TEST_P(AddressPanelTest, OpensCoversTheJoinAndClosesBothWays) {
    const AddressRow &row = GetParam();
    setSounds(client(), true);
    auto *box = main().control<QLineEdit>(QString::fromLatin1(row.box));
    EXPECT_EQ(box->text(), row.address);
    EXPECT_TRUE(box->isReadOnly());
    ASSERT_TRUE(joinReachable());

    clickMain(row.info);
    EXPECT_TRUE(open());
    EXPECT_FALSE(widget(row.highlight)->isHidden());
    EXPECT_FALSE(joinReachable()) << "the open panel must lie over the join button";

    clickMain(row.highlight);
    EXPECT_FALSE(open());
    EXPECT_TRUE(widget(row.highlight)->isHidden());
    EXPECT_TRUE(joinReachable());

    clickMain(row.info);
    clickMain(row.close);
    EXPECT_FALSE(open());
    EXPECT_TRUE(widget(row.highlight)->isHidden());

    // Two openings and two closings make four press cues.
    EXPECT_EQ(services_.cues.played, QStringList(4, "press.wav"));
    EXPECT_EQ(main().hoverCueFlag(), "0") << "panel icons leave the cue flag alone";
}

TEST_P(AddressPanelTest, AddressCopiesExactlyAndCannotBeEdited) {
    const AddressRow &row = GetParam();
    clickMain(row.info);
    auto *box = main().control<QLineEdit>(QString::fromLatin1(row.box));
    box->setFocus();
    // Typing and Backspace are both tried, since a box could refuse new characters and still let
    // the last one be deleted.
    QTest::keyClicks(box, "abc");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), row.address);
    box->selectAll();
    box->copy();
    // Read back from the clipboard, because a player pastes it elsewhere: nothing may be added or
    // cut off.
    EXPECT_EQ(QApplication::clipboard()->text(), row.address);
}

// A person selects the address but its last character from the end backwards, then
// clicks into a password box and into another address box: the selection stays.
TEST_P(AddressPanelTest, SelectionStaysWhenTheFocusMovesOn) {
    const AddressRow &row = GetParam();
    ASSERT_TRUE(showMainWindow(main()));
    main().activateWindow();
    // Keyboard focus works only in the active window, and activation is asynchronous, so the focus
    // checks below have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    // Picks a second panel that is not the row's own: the ip1 row takes ip2, the other rows take
    // ip1.
    const char *other = qstrcmp(row.box, "Edit5") == 0 ? "Image58" : "Image57";
    clickMain(other);
    clickMain(row.info);
    auto *box = main().control<QLineEdit>(QString::fromLatin1(row.box));
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Left);
    // From before the last character back to the start: the anchor stays near the end and the
    // cursor lands at position 0.
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    // The address without its last character; a port 27016 ends as 2701. A partial selection
    // differs from what a "select all" on focus would give.
    const QString selected = row.address.chopped(1);
    ASSERT_EQ(box->selectedText(), selected);

    clickMain("Edit1");
    ASSERT_TRUE(main().control<QWidget>("Edit1")->hasFocus());
    EXPECT_EQ(box->selectedText(), selected);
    // The cursor at 0 shows that the direction of the selection survived too, and not just its
    // text.
    EXPECT_EQ(box->cursorPosition(), 0) << "selected from its end";

    // The address box of the panel opened as the other one: Image57 opens ip1 with Edit5, Image58
    // opens ip2 with Edit6.
    auto *otherBox = main().control<QLineEdit>(qstrcmp(other, "Image57") == 0 ? "Edit5" : "Edit6");
    QTest::mouseClick(otherBox, Qt::LeftButton);
    ASSERT_TRUE(otherBox->hasFocus());
    EXPECT_EQ(box->selectedText(), selected);
}

// The panel names are unique in the table and valid as test names.
INSTANTIATE_TEST_SUITE_P(Rows, AddressPanelTest, ::testing::ValuesIn(AddressRows),
                         [](const auto &test) { return std::string(test.param.panel); });

TEST_F(ServerListTest, SeveralAddressPanelsStayOpenSilentlyWithSoundsOff) {
    setSounds(client(), false);
    for (const char *info : {"Image57", "Image61", "Image138"})
        clickMain(QString::fromLatin1(info));
    for (const char *panel : {"ip1", "ip5", "iput2004"})
        EXPECT_FALSE(main().control<QWidget>(QString::fromLatin1(panel))->isHidden()) << panel;
    // A panel whose icon was not clicked stays closed, so the three open ones come from their own
    // clicks.
    EXPECT_TRUE(main().control<QWidget>("ip2")->isHidden());
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

// ---------------------------------------------------------------- status view

TEST_F(ServerListTest, RowElevenCaptionShowsItsStatusPageWithAnUngatedCue) {
    // Sounds are off, so the two click.wav cues expected below show that this caption does not ask
    // the setting.
    setSounds(client(), false);
    auto *view = recorded(main().WebBrowser1);
    const QUrl page(Site.siteBase + "/serverstatus/ip11.php");

    // Clicked twice because a second click must load the page again, even though it is already the
    // one shown.
    clickMain("Label31");
    clickMain("Label31");
    clickMain("Label30"); // another caption: no action

    EXPECT_EQ(view->navigations, (std::vector<QUrl>{page, page}));
    EXPECT_EQ(services_.cues.played, (QStringList{"click.wav", "click.wav"}));
    // The caption reacts to clicks but keeps the plain arrow, so the pointer gives no hint of a
    // link.
    EXPECT_EQ(main().control<QWidget>("Label31")->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace vorbix::testing
