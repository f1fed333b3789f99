// The main window and the start-up: layout, the stage chain with its progress
// positions, the close, the chrome (caption buttons, hover model, clock, tray).
#include "client/windows/news_window.h"
#include "client/windows/settings_window.h"
#include "client/windows/startup_window.h"
#include "common/time_format.h"
#include "common/version.h"
#include "tests/gui/support/shown_main_window.h"
#include "tests/support/silent_server.h"
#include "tests/support/test_http_server.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTime>
#include <QWindow>

#include <map>

namespace vorbix::testing {
namespace {

// Names the highlight pictures that are switched on. isHidden() reads a control's own setting, so
// this also works while the window itself was never shown, where isVisible() would be false for
// every child. The result is sorted by character code, so expected lists must be written in that
// order: "Image117" before "Image19", and "closeact" after every "Image..." name because lower
// case sorts behind upper case.
QStringList shownHighlights(const TForm1 &window) {
    QStringList shown;
    for (const char *name :
         {"Image130", "closeact", "Image19",  "Image21",  "Image23",  "Image22",  "Image24",
          "Image126", "Image128", "Image25",  "Image26",  "Image28",  "Image42",  "Image43",
          "Image50",  "Image51",  "Image40",  "Image41",  "Image119", "Image113", "Image131",
          "Image117", "Image135", "Image149", "Image148", "Image155"})
        if (!window.control<QWidget>(QString::fromLatin1(name))->isHidden())
            shown << QString::fromLatin1(name);
    shown.sort();
    return shown;
}

// Goes through the check box of the settings window, so the tests turn sounds on and off by the
// same control as the user does.
void setSounds(Client &client, bool on) {
    client.windows().settings->CheckBox1->setChecked(on);
}

// ---------------------------------------------------------------- layout

struct Placement {
    // Object name the control is looked up by. Several entries share a rectangle on purpose:
    // Image133 and Image117 both lie at (81, 4) with 53 x 17, and the second is the highlight that
    // appears over the first on hover. Move one of a pair and the other has to follow.
    const char *name;
    QRect rect;
};

// Where the layout puts each control; client coordinates of the main window.
const Placement Placements[] = {
    {"Image4", {654, 0, 20, 16}},
    {"Image130", {654, 0, 20, 16}},
    {"Image6", {673, 0, 22, 16}},
    {"closeact", {673, 0, 22, 16}},
    {"Image133", {81, 4, 53, 17}},
    {"Image117", {81, 4, 53, 17}},
    {"Image20", {301, 139, 80, 20}},
    {"Image19", {301, 139, 80, 20}},
    {"Image27", {405, 139, 80, 20}},
    {"Image28", {405, 139, 80, 20}},
    {"Image13", {432, 63, 26, 29}},
    {"Image21", {432, 63, 26, 29}},
    {"Image134", {491, 65, 27, 24}},
    {"Image135", {491, 65, 27, 24}},
    {"Image132", {520, 63, 33, 27}},
    {"Image131", {520, 63, 33, 27}},
    {"Image112", {559, 65, 33, 27}},
    {"Image113", {559, 65, 33, 27}},
    {"Image125", {598, 65, 26, 29}},
    {"Image126", {598, 65, 26, 29}},
    {"Image127", {634, 65, 33, 27}},
    {"Image128", {634, 65, 33, 27}},
    {"Image1", {128, 16, 98, 89}},
    {"Image2", {433, 8, 18, 12}},
    {"Image3", {461, 8, 18, 12}},
    {"Label5", {431, 6, 22, 16}},
    {"Label6", {459, 6, 22, 16}},
    {"Image111", {296, 146, 215, 10}},
    {"Image157", {491, 105, 246, 25}},
    {"Image158", {491, 116, 246, 58}},
    {"Image160", {494, -1, 24, 153}},
    {"Image110", {8, 89, 210, 18}},
    {"Image44", {8, 233, 210, 18}},
    {"Image52", {8, 306, 210, 18}},
    {"Image54", {8, 377, 210, 18}},
    {"Image116", {8, 451, 210, 18}},
    {"Image115", {8, 503, 210, 18}},
    {"Image137", {8, 552, 210, 18}},
    {"Image29", {432, 65, 246, 25}},
    {"Image30", {502, 0, 143, 30}},
    {"Image153", {72, -3, 70, 30}},
    {"Image154", {421, 0, 70, 30}},
    {"Image5", {673, -16, 20, 466}},
    {"Image9", {400, -2, 466, 20}},
    {"Image8", {-210, 595, 466, 20}},
    {"WebBrowser1", {305, 180, 369, 418}},
    {"WebBrowser2", {240, 28, 175, 77}},
    // the server list: join buttons, "JOINING..." panels, password boxes, IP icons
    {"Image14", {130, 112, 93, 21}},
    {"Image23", {130, 112, 93, 21}},
    {"Image18", {130, 208, 93, 21}},
    {"Image35", {177, 256, 93, 21}},
    {"Image36", {177, 283, 93, 21}},
    {"Image48", {177, 330, 93, 21}},
    {"Image49", {177, 353, 93, 21}},
    {"Image38", {184, 402, 93, 21}},
    {"Image39", {184, 429, 93, 21}},
    {"Image43", {184, 429, 93, 21}},
    {"Image118", {130, 473, 93, 21}},
    {"Image146", {130, 525, 93, 21}},
    {"Image147", {130, 576, 93, 21}},
    {"Image149", {130, 576, 93, 21}},
    {"Panel1", {136, 116, 81, 14}},
    {"Panel7", {184, 285, 81, 16}},
    {"Panel11", {184, 333, 81, 14}},
    {"Panel9", {192, 433, 81, 14}},
    {"Panel10", {136, 476, 81, 14}},
    {"Panel14", {136, 579, 81, 14}},
    {"Edit1", {100, 207, 30, 21}},
    {"Edit3", {110, 278, 32, 21}},
    {"Edit4", {144, 352, 30, 21}},
    {"Edit2", {143, 426, 35, 21}},
    {"Image57", {16, 112, 19, 19}},
    {"Image69", {16, 112, 19, 19}},
    {"Image136", {17, 527, 19, 19}},
    {"Image139", {16, 573, 19, 19}},
    {"ip1", {129, 111, 205, 22}},
    {"ip11", {183, 430, 205, 20}},
    {"iput2004", {129, 576, 205, 22}},
};

using MainWindowTest = ClientFixture;

// A missing control ends the test at once, since the next line dereferences it, while a wrong
// rectangle is only recorded and the loop goes on. One run therefore reports every misplaced
// control up to the first missing one.
TEST_F(MainWindowTest, ControlsSitAtTheirPlacesWithTheirNames) {
    for (const Placement &placement : Placements) {
        SCOPED_TRACE(placement.name);
        const QWidget *control = main().findChild<QWidget *>(QString::fromLatin1(placement.name));
        ASSERT_NE(control, nullptr);
        // geometry() is relative to the parent widget. The rectangles in the table hold only as
        // long as these controls are direct children of the main window; inside a panel the same
        // spot would have other numbers, which is why the address boxes are checked separately
        // below.
        EXPECT_EQ(control->geometry(), placement.rect);
    }
    // Address boxes sit inside their panels.
    EXPECT_EQ(main().control<QWidget>("Edit5")->geometry(), QRect(32, 2, 153, 18));
    EXPECT_EQ(main().control<QWidget>("Edit10")->geometry(), QRect(32, 1, 153, 18));
    EXPECT_EQ(main().control<QWidget>("Edit16")->geometry(), QRect(33, 1, 153, 18));
    EXPECT_EQ(main().control<QWidget>("Image68")->geometry(), QRect(185, 3, 22, 16));
}

TEST_F(MainWindowTest, StartsAsTheLayoutSays) {
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Tarnhold Game Client - ") + ClientVersion);
    EXPECT_EQ(main().size(), QSize(693, 615));
    EXPECT_EQ(main().palette().color(QPalette::Window), QColor(Qt::black));
    const Qt::WindowFlags flags = main().windowFlags();
    // The four hints are tested as one mask, so a single one of them being set fails the check.
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_NE(main().windowType(), Qt::Tool) << "a tool window has no taskbar entry";

    const std::map<QString, QString> texts = {
        {"Label3", "Vítej!"},
        {"Label4", "Vyber si server "},
        {"Label1", "Welcome..."},
        {"Label2", "Select server..."},
        {"Label13", "Statistika:"},
        {"Label50", "Počet přístupů:"},
        {"Label51", "Online:"},
        {"stat", "N/A"},
        {"Label52", "N/A"},
        {"Label19", "Čas: "},
        {"Label45", "Novinky:"},
        {"Label40", "Stav serveru:"},
        {"Label41", ""},
        {"Label7", "0"},
        {"Label31", "COD2 v1.3 RENT"},
        {"Label21", "Call Of Duty "},
    };
    // "stat" has to begin as "N/A" because that text is also what stays on screen when the counter
    // cannot be fetched; SilentSiteStartupTest relies on it.
    for (const auto &[name, text] : texts) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(main().control<QLabel>(name)->text(), text);
    }
    // isHidden() is used because the window is not shown in this test: isVisible() would be false
    // for both lists and could not tell them apart.
    for (const char *hidden : {"Label1", "Label2", "Label6", "Label7", "Panel1", "ip1", "Image69"})
        EXPECT_TRUE(main().control<QWidget>(hidden)->isHidden()) << hidden;
    for (const char *shown : {"Label3", "Label4", "Label5", "Label8", "Image14", "Image57"})
        EXPECT_FALSE(main().control<QWidget>(shown)->isHidden()) << shown;
    EXPECT_TRUE(shownHighlights(main()).isEmpty());

    // Every timer of the window with its interval and whether it runs at creation.
    struct TimerCase {
        // Label for the failure trace only; the timer itself is reached through the pointer, and
        // the interval is in milliseconds.
        const char *name;
        QTimer *timer;
        int interval;
        bool on;
    };
    // Only the first entry spells out its type. The compiler deduces the element type of the
    // braced list from it, as the plain braces after it have no type of their own, so a new entry
    // put in front must name TimerCase too.
    for (const TimerCase &c : {TimerCase{"Timer4", main().Timer4, 1, false},
                               {"updatert", main().updatert, 1, false},
                               {"news", main().news, 100, false},
                               {"shownew", main().shownew, 200, false},
                               {"Timer5", main().Timer5, 1000, true},
                               {"onlinecounter", main().onlinecounter, 30000, true},
                               {"Timer2", main().Timer2, 7000, false},
                               {"Timer3", main().Timer3, 1800, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.timer->interval(), c.interval);
        EXPECT_EQ(c.timer->isActive(), c.on);
    }
    // Just the interval is checked here, not whether the timer runs. StartupTest::start() starts
    // this timer itself before it shows the window.
    EXPECT_EQ(main().Timer6->interval(), 1);
}

// Checks the fixed look first, then runs the dialog to see that neither Escape nor a close request
// ends it, while accept() from code still does.
TEST_F(MainWindowTest, StartUpWindowIsPlacedAndCannotBeClosedByTheUser) {
    TForm17 &startup = *windows().startup;
    EXPECT_EQ(startup.windowTitle(), "Vorbix: Inicializace / initialization ");
    EXPECT_EQ(startup.size(), QSize(252, 63));
    EXPECT_EQ(startup.pos(), QPoint(488, 298));
    EXPECT_EQ(startup.windowType(), Qt::Tool);
    EXPECT_FALSE(startup.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(startup.stav->geometry(), QRect(8, 16, 233, 25));
    EXPECT_EQ(startup.stav->value(), 0);
    EXPECT_EQ(startup.stav->minimum(), 0);
    EXPECT_EQ(startup.stav->maximum(), 100);
    EXPECT_FALSE(startup.stav->isTextVisible()) << "the bar shows no percentage";

    bool stillOpen = false;
    // Has to be registered before exec(), which blocks until the dialog is finished. The
    // visibility is read before accept(), so stillOpen reflects Escape and the close request
    // alone; without the accept() at the end, exec() would not return when the dialog behaves as
    // expected.
    whenModalShown([&](QWidget *modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        modal->close();
        stillOpen = modal->isVisible();
        startup.accept();
    });
    startup.exec();
    EXPECT_TRUE(stillOpen) << "Escape or a close request closed the start-up window";
    EXPECT_FALSE(startup.isVisible());
}

// ---------------------------------------------------------------- start-up chain

// A client against a loopback site that answers every start-up request.
class StartupTest : public ClientFixture {
protected:
    // Points all three site addresses at the loopback server. It reads a member of this class, so
    // it may only be called once the fixture is fully constructed, which holds for calls made from
    // SetUp().
    SiteConfig site() override {
        SiteConfig config = RecordingServices::testSite();
        config.siteBase = config.siteBaseBare = config.forumBase = server.baseUrl();
        return config;
    }
    // The served manifest carries the client's own ClientVersion, so the update check meets an
    // equal version. The counters get distinct values, 4711 and 3, so a mix-up of the two would
    // show in the label that is compared later.
    void SetUp() override {
        server.serveBytes("/serverstatus/statistic/pocet.inc", "4711");
        server.serveBytes("/serverstatus/statistic/online/online.inc", "3");
        server.serveBytes("/serverstatus/update/version.inf",
                          QByteArray("[Setting]\r\nver=") + ClientVersion + "\r\n");
        ClientFixture::SetUp();
        // Set up before: no first-run prompt.
        writeAppFile("data.dat", "[Setting]\r\nfirst=false\r\n");
        // QProgressBar emits valueChanged only when the value really changes. The recorded list
        // thus has no entry for the initial 0 and none for a position that is set twice in a row.
        QObject::connect(windows().startup->stav, &QProgressBar::valueChanged, [this](int value) {
            positions.push_back(value);
            // The native window handle is null until the window has been created, hence the test
            // before isVisible(). The flag is sticky: one sighting at any progress step keeps it
            // true to the end of the test.
            const QWindow *handle = main().windowHandle();
            mainMappedDuringStartup = mainMappedDuringStartup || (handle && handle->isVisible());
        });
    }

    // The real start: the main window's first show runs the chain behind the
    // start-up window. A chain that hangs is cut after 20 s and fails the test.
    void start() {
        // The timer is local, so it is destroyed when start() returns and cannot fire into a later
        // part of the test. It fires from the event loop that runs while the start-up window is
        // open.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            // Set before accept(), which lets the blocked start-up return and thereby leads to the
            // check of this flag.
            hung = true;
            windows().startup->accept();
        });
        watchdog.start(20000);
        // Timer6 must be running before show(), because show() comes back only after the start-up
        // window has closed. The check of hung directly after it depends on that.
        main().Timer6->start();
        main().show();
        EXPECT_FALSE(hung) << "the start-up chain did not end";
    }

    // The progress position at the moment a view was navigated.
    void notePositionOn(const char *view) {
        // Replaces the view's single navigation callback, so a test cannot combine this with
        // another callback on the same view. A second navigation overwrites the noted position,
        // and a view that never navigates gets no entry, which makes a comparison of the whole map
        // fail. The name is kept as a pointer and must outlive the run, as string literals do.
        services_.webViews.view(QString::fromLatin1(view))->onNavigate = [this,
                                                                          view](const QUrl &) {
            positionAtNavigation[view] = windows().startup->stav->value();
        };
    }

    test::TestHttpServer server;
    std::vector<int> positions;
    // Bar position at the latest navigation, by view name; filled only for views given to
    // notePositionOn().
    std::map<std::string, int> positionAtNavigation;
    bool mainMappedDuringStartup = false;
    bool hung = false;
};

TEST_F(StartupTest, StagesRunInOrderBehindTheStartUpWindow) {
    for (const char *view :
         {"WebBrowser4", "WebBrowser5", "WebBrowser1", "WebBrowser2", "WebBrowser3"})
        notePositionOn(view);
    // The callbacks above have to be installed first, since the whole chain runs inside this call.
    start();

    // Comparing the complete list catches a skipped, added or swapped step alike. The positions
    // also bound the stages: the counter views navigate at 10, the language and status views at
    // 30, and the update check's view at 63.
    EXPECT_EQ(positions, (std::vector<int>{10, 20, 30, 35, 40, 60, 63, 73, 80, 90, 100}));
    // Each step ran in its stage: counters in 1, language and status in 2, check in 3.
    EXPECT_EQ(positionAtNavigation, (std::map<std::string, int>{{"WebBrowser4", 10},
                                                                {"WebBrowser5", 10},
                                                                {"WebBrowser1", 30},
                                                                {"WebBrowser2", 30},
                                                                {"WebBrowser3", 63}}));
    // Stage 2 loads the status overview and, with no lng.dat, the Czech news.
    EXPECT_EQ(recorded(main().WebBrowser1)->navigations,
              std::vector<QUrl>{QUrl(server.baseUrl() + "/serverstatus/index.php")});
    EXPECT_EQ(recorded(main().WebBrowser2)->navigations,
              std::vector<QUrl>{QUrl(server.baseUrl() + "/serverstatus/novinky.php")});
    EXPECT_EQ(main().control<QLabel>("stat")->text(), "4711");
    EXPECT_FALSE(mainMappedDuringStartup) << "the main window showed while starting";
    EXPECT_FALSE(windows().startup->isVisible());
    // These three timers drive the chain and are expected to be stopped when it ends; one still
    // active could run a stage again.
    EXPECT_FALSE(main().Timer6->isActive() || main().Timer4->isActive() ||
                 main().updatert->isActive());

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    // The news window opens from a timer after the chain, not within it, so the test has to let
    // the event loop run for up to five seconds. The timer must have stopped itself by then, or it
    // would fire again.
    EXPECT_TRUE(QTest::qWaitFor([this] { return windows().news->isVisible(); }, 5000))
        << "the news window did not open after the start-up";
    EXPECT_FALSE(main().news->isActive());
}

// A site that takes connections and never answers. The start-up's downloads share one
// budget (a second here instead of StartupFetchTime, through the same code): the first
// counter spends it, the other counter and version.inf are never asked for, the update
// server error window opens once, and the start-up ends.
class SilentSiteStartupTest : public StartupTest {
protected:
    // Moves only siteBase to the silent server. The other two addresses keep pointing at the
    // server that answers, as set by StartupTest::site().
    SiteConfig site() override {
        SiteConfig config = StartupTest::site();
        config.siteBase = silent.baseUrl();
        return config;
    }
    test::SilentServer silent;
};

TEST_F(SilentSiteStartupTest, EndsOnceTheStartUpsBudgetIsSpentWithOneErrorWindow) {
    // Must be replaced before start(), because the downloads draw on this budget while the chain
    // runs. One second is also far below the 20 s of the watchdog, so a run that overstays is told
    // apart from one that merely waits.
    client().startupFetches() = DownloadBudget(std::chrono::seconds(1));
    // Closes each modal window but the start-up window, which has to end by itself. Without the
    // handler the error window would block the chain until the watchdog cut it.
    ModalHandler modals([this](QWidget *modal) {
        if (modal != windows().startup)
            modal->close();
    });
    start();

    // The same eleven positions as in a run with a working site: failed downloads must not change
    // the path of the bar.
    EXPECT_EQ(positions, (std::vector<int>{10, 20, 30, 35, 40, 60, 63, 73, 80, 90, 100}));
    // The handler also records the start-up window, so its name is taken out before the rest is
    // compared. Exactly one TForm13 must remain; a second error window would show up as a second
    // entry.
    modals.seen.removeAll("TForm17");
    EXPECT_EQ(modals.seen, QStringList{"TForm13"});
    // The list of requests proves how the budget is shared: the first counter uses it up, and
    // neither the second counter nor version.inf reaches the server.
    EXPECT_EQ(silent.requests(),
              QList<QByteArray>{"GET /serverstatus/statistic/pocet.inc HTTP/1.1"});
    EXPECT_EQ(main().control<QLabel>("stat")->text(), "N/A");
    EXPECT_FALSE(windows().startup->isVisible());
    EXPECT_FALSE(appFileExists("version.inf"));
}

// A step that throws must neither stop the chain nor leave the start-up window up.
struct FailingStep {
    const char *view; // the view whose navigation throws
    // Bar positions expected although the step throws.
    std::vector<int> positions;
};

class FailingStartupTest : public StartupTest, public ::testing::WithParamInterface<FailingStep> {};

// Installs a callback that throws in the chosen view and then runs the normal start. The start-up
// window must close and the news window must still open afterwards, exactly as in a run without a
// failure.
TEST_P(FailingStartupTest, ChainEndsAndTheStartUpWindowCloses) {
    services_.webViews.view(QString::fromLatin1(GetParam().view))->onNavigate = [](const QUrl &) {
        throw std::runtime_error("no web view");
    };
    start();
    EXPECT_EQ(positions, GetParam().positions);
    EXPECT_FALSE(windows().startup->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return windows().news->isVisible(); }, 5000));
}

// Failures at 10 (WebBrowser4) and 30 (WebBrowser1) leave the list of positions complete. A
// failure at 63 (WebBrowser3) makes the bar jump straight to 100, leaving out 73, 80 and 90.
INSTANTIATE_TEST_SUITE_P(
    Stages, FailingStartupTest,
    ::testing::Values(FailingStep{"WebBrowser4", {10, 20, 30, 35, 40, 60, 63, 73, 80, 90, 100}},
                      FailingStep{"WebBrowser1", {10, 20, 30, 35, 40, 60, 63, 73, 80, 90, 100}},
                      // The update check's own first steps fail: its end still comes.
                      FailingStep{"WebBrowser3", {10, 20, 30, 35, 40, 60, 63, 100}}),
    [](const auto &test) { return std::string(test.param.view); });

// ---------------------------------------------------------------- Exit during the start-up

// Where the tray's Exit comes: while a stage's download waits for a stalled answer, when
// the bar reaches a position, or in the first-run settings window.
struct ExitCase {
    const char *name;
    QByteArray stalled; // Exit once this was asked for; the answer then comes after all
    // 0 stands for no position: the bar starts there, so valueChanged does not report it during
    // these runs.
    int atPosition;     // else Exit when the bar reaches this position
    std::vector<int> positions;
    // Windows expected besides the start-up window. Listing "TForm5" has a second effect: the test
    // then writes first=true, which brings up the first-run settings window.
    QStringList modals;
    // How often version.inf may have been asked for. It is 1 only where Exit comes during that
    // very download.
    int manifestHits;
};

class ExitDuringStartupTest : public StartupTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    // The order matters: Exit comes while the answer is still held back, and only then is the
    // answer let go, so the client gets a download result after it was told to end.
    void exitFromTheTray() {
        main().Exit1->trigger();
        server.resumeStalled();
    }
};

// Arms one of three triggers for Exit, runs the start and then the program's end. All triggers
// have to be in place before start(), which does not return until the start-up window has closed.
TEST_P(ExitDuringStartupTest, EndsTheProgramOnceTheStartUpWindowHasClosed) {
    const ExitCase &c = GetParam();
    // Overwrites the first=false that SetUp() wrote.
    if (c.modals.contains("TForm5"))
        writeAppFile("data.dat", "[Setting]\r\nfirst=true\r\n");
    if (!c.stalled.isEmpty()) {
        server.stallAfter(c.stalled, 0);
        once([&] { return server.hits(c.stalled) > 0; }, [this] { exitFromTheTray(); });
    }
    bool mainMapped = false;
    // Waits for position 10 to reach the window handle, which exists by then because show() has
    // begun. From there on every visibility change is heard, also after the last bar position,
    // whereas the check in SetUp() samples only when the bar moves. Exit is triggered right inside
    // the signal, so it arrives in the middle of a step.
    QObject::connect(windows().startup->stav, &QProgressBar::valueChanged, [&](int value) {
        if (value == 10)
            QObject::connect(main().windowHandle(), &QWindow::visibleChanged,
                             [&](bool visible) { mainMapped = mainMapped || visible; });
        if (value == c.atPosition)
            exitFromTheTray();
    });
    // The start-up window is left alone; Exit comes in the settings window.
    ModalHandler modals([&](QWidget *modal) {
        if (modal->objectName() == "TForm5")
            exitFromTheTray();
        else if (modal != windows().startup)
            modal->close();
    });

    start();
    EXPECT_TRUE(runUntilTheProgramEnds()) << "the program did not end";

    // Exit does not cut the running stage short at once. With Exit at 30 the bar still passes 35,
    // 40 and 60, but 63, where the update check begins, is not reached.
    EXPECT_EQ(positions, c.positions);
    modals.seen.removeAll("TForm17");
    EXPECT_EQ(modals.seen, c.modals);
    EXPECT_FALSE(mainMapped) << "the main window showed";
    EXPECT_FALSE(windows().startup->isVisible());
    EXPECT_FALSE(windows().news->isVisible());
    // version.inf is the telling one: a close leaves it in place, as CloseTest shows, so a late
    // answer that was still written to disk would be found here.
    for (const char *file : {"statistic.inf", "online.inf", "version.inf", "update.dat"})
        EXPECT_FALSE(appFileExists(file)) << file;
    EXPECT_EQ(server.hits("/serverstatus/update/version.inf"), c.manifestHits);
    // filter() matches part of a name, so any cue with "error" in it counts.
    EXPECT_TRUE(services_.cues.played.filter("error").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ExitDuringStartupTest,
    ::testing::Values(
        ExitCase{"WhileStageOneFetchesACounter",
                 "/serverstatus/statistic/pocet.inc",
                 0,
                 {10, 20},
                 {},
                 0},
        ExitCase{"BetweenTwoSteps", "", 30, {10, 20, 30, 35, 40, 60}, {}, 0},
        ExitCase{
            "InTheFirstRunSettingsWindow", "", 0, {10, 20, 30, 35, 40, 60, 63, 73}, {"TForm5"}, 0},
        ExitCase{"WhileTheCheckFetchesVersionInf",
                 "/serverstatus/update/version.inf",
                 0,
                 {10, 20, 30, 35, 40, 60, 63, 73, 80},
                 {},
                 1}),
    [](const auto &test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- close

QMap<QString, QByteArray> filesIn(const QString &folder) {
    // Snapshot of the files directly in the folder, by name and content; subfolders are not
    // entered. A file that cannot be opened appears with empty content, so it still counts as
    // present. Comparing two snapshots finds deleted, added and changed files at once.
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        files[info.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

// The parameter says whether the counter files exist before the close.
class CloseTest : public ClientFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseTest, DeletesExactlyTheCounterFilesAndWritesNothing) {
    const bool countersPresent = GetParam();
    writeAppFile("data.dat", "[Setting]\r\ncsloc=/games/hl\r\n");
    writeAppFile("lng.dat", "[LNG]\r\ntype=en\r\n");
    writeAppFile("version.inf", "[Setting]\r\nver=1.9\r\n");
    if (countersPresent) {
        writeAppFile("online.inf", "3");
        writeAppFile("statistic.inf", "4711");
    }
    // The expectation is the folder before the close minus the two counter files. Removing a key
    // that is not in the map does nothing, so the same lines serve the case without counters.
    auto expected = filesIn(folder());
    expected.remove("online.inf");
    expected.remove("statistic.inf");

    main().close();

    EXPECT_EQ(filesIn(folder()), expected);
}

INSTANTIATE_TEST_SUITE_P(CounterFiles, CloseTest, ::testing::Bool(),
                         [](const auto &test) { return test.param ? "Present" : "Absent"; });

// ---------------------------------------------------------------- hover model

// One pointer position: the centre of a control, moved by an offset, or a point.
struct At {
    const char *control; // empty: offset is a window point
    QPoint offset;
};

// Without an offset this is the control's centre. Small offsets such as {3, 1} give a second move
// within the same control.
At over(const char *control, QPoint offset = {}) {
    return {control, offset};
}
At point(int x, int y) {
    return {"", {x, y}};
}

struct HoverPath {
    // Becomes the test's name, so it must be unique and contain only letters, digits and
    // underscores.
    const char *name;
    bool sounds;
    std::vector<At> path;
    QStringList shown; // highlights shown at the end, sorted
    const char *flag;  // HoverCueFlag at the end
    int cues;          // "click.wav" played along the path
};

const QPoint EntryPoint{285, 250}; // the window's background, where each path begins

class HoverTest : public ClientFixture, public ::testing::WithParamInterface<HoverPath> {};

// Walks the pointer along the path and checks only the final state, plus the cues added up on the
// way. The window must really be shown, as the moves are sent to positions in it.
TEST_P(HoverTest, PointerPathGivesHighlightsAndFlag) {
    const HoverPath &c = GetParam();
    ASSERT_TRUE(showMainWindow(main()));
    setSounds(client(), c.sounds);
    // The pointer enters over the background: a move to where the last test left
    // it would be no move at all.
    QTest::mouseMove(&main(), EntryPoint);
    for (const At &at : c.path) {
        // An empty name means a plain window point: point(12, 98) is used as it is, while
        // over("Image133", {3, 1}) becomes that control's centre moved by (3, 1).
        const QPoint position = *at.control ? centreOf(main(), at.control) + at.offset : at.offset;
        QTest::mouseMove(&main(), position);
    }
    EXPECT_EQ(shownHighlights(main()), c.shown);
    EXPECT_EQ(main().hoverCueFlag(), c.flag);
    EXPECT_EQ(services_.cues.played.count("click.wav"), c.cues);
}

// The button covers rows 0 to 15 and the strip (Image9, y -2, height 20) reaches down to row 17,
// so this is the strip's last row. A change to either rectangle needs a new point.
const QPoint BelowMinimise{664, 17}; // the top edge strip under the minimise button
// Below the button's last row 15 and the top strip's last row 17, within columns 673 to 692 of the
// right strip.
const QPoint BelowClose{683, 24};    // the right edge strip under the close button
const QPoint GroupBar{12, 98};       // a group header bar, left of its heading
// The left icon ends at column 552 and the right one starts at 559, so 556 falls between them.
const QPoint IconBarGap{556, 80};    // the icon bar strip between two icons
// The strip spans columns -210 to 255 and rows 595 to 614, the last row of a window 615 high.
const QPoint BottomStrip{240, 611};  // the bottom edge strip
const QPoint Background{280, 300};   // the window's own background

// A cue normally sounds when the flag is "0" and sets it to "1"; a surface such as the background
// or a group bar returns it to "0", the edge strips do not. So button, strip, button differs from
// button, strip, group bar, button, which cues twice. The rule is not symmetric: close then
// minimise cues twice, minimise then close once. With sounds off the flag stays "0" while the
// highlights still change.
INSTANTIATE_TEST_SUITE_P(
    Paths, HoverTest,
    ::testing::Values(
        HoverPath{"CueOncePerVisit",
                  true,
                  {over("Image133"), over("Image133", {3, 1}), over("Image133", {-4, 0})},
                  {"Image117"},
                  "1",
                  1},
        HoverPath{"SoundsOffNoCueButHighlights",
                  false,
                  {over("Image133"), over("Image20")},
                  {"Image117", "Image19"},
                  "0",
                  0},
        HoverPath{"BackgroundHidesAllAndNextVisitCuesAgain",
                  true,
                  {over("Image133"), point(Background.x(), Background.y()), over("Image133")},
                  {"Image117"},
                  "1",
                  2},
        HoverPath{"LeavingMinimiseDownKeepsFlag",
                  true,
                  {over("Image4"), point(BelowMinimise.x(), BelowMinimise.y())},
                  {},
                  "1",
                  1},
        HoverPath{"LeavingCloseDownKeepsFlag",
                  true,
                  {over("Image6"), point(BelowClose.x(), BelowClose.y())},
                  {},
                  "1",
                  1},
        HoverPath{"CloseThenMinimiseCuesAgain",
                  true,
                  {over("Image6"), over("Image6", {1, 0}), over("Image4")},
                  {"Image130"},
                  "1",
                  2},
        HoverPath{"MinimiseThenCloseStaysQuiet",
                  true,
                  {over("Image4"), over("Image4", {1, 0}), over("Image6")},
                  {"closeact"},
                  "1",
                  1},
        HoverPath{"EdgeStripThenSurfaceResets",
                  true,
                  {over("Image4"), point(BelowMinimise.x(), BelowMinimise.y()),
                   point(GroupBar.x(), GroupBar.y()), over("Image4")},
                  {"Image130"},
                  "1",
                  2},
        HoverPath{"GroupBarKeepsMinimiseAndUpdate",
                  true,
                  {over("Image4"), over("Image156"), over("Image133"), over("Image14"),
                   point(GroupBar.x(), GroupBar.y())},
                  {"Image130", "Image155"},
                  "0",
                  1},
        HoverPath{"IconBarKeepsUnrealRows",
                  true,
                  {over("Image146"), over("Image147"), over("Image112"),
                   point(IconBarGap.x(), IconBarGap.y())},
                  {"Image148", "Image149"},
                  "0",
                  0},
        HoverPath{"LogoKeepsVoiceAndUpdate",
                  true,
                  {over("Image134"), over("Image156"), over("Image125"), over("Image1")},
                  {"Image135", "Image155"},
                  "0",
                  0},
        HoverPath{"ClockIsASurface",
                  true,
                  {over("Image133"), over("Image132"), over("Label41")},
                  {},
                  "0",
                  1},
        HoverPath{"RowHoverHidesOtherRowsAndLinks",
                  true,
                  {over("Image20"), over("Image13"), over("Image14"), over("Image15")},
                  {"Image22"},
                  "1",
                  1},
        HoverPath{"UnrealAndAvpRowsOnlyHiddenBySurfaces",
                  false,
                  {over("Image118"), over("Image146"), over("Image147"), over("Image35")},
                  {"Image119", "Image148", "Image149", "Image40"},
                  "0",
                  0},
        HoverPath{"BottomStripHidesOnlyUt2004",
                  true,
                  {over("Image146"), over("Image147"), over("Image4"),
                   point(BottomStrip.x(), BottomStrip.y())},
                  {"Image130", "Image148"},
                  "1",
                  1},
        HoverPath{"HighlightCarriesItsIconsMove",
                  true,
                  {over("Image125"), over("Image6"), over("Image125")},
                  {"Image126"},
                  "1",
                  1},
        HoverPath{"SpeedAndVentriloHideEachOther",
                  false,
                  {over("Image112"), over("Image132"), over("Image127")},
                  {"Image128", "Image131"},
                  "0",
                  0}),
    [](const auto &test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- caption buttons

struct CaptionClick {
    // Either the plain button or its highlight picture; both must react to a click in the same
    // way.
    const char *control;
    bool sounds;
    bool closes; // else minimises
};

class CaptionButtonTest : public ClientFixture,
                          public ::testing::WithParamInterface<CaptionClick> {};

TEST_P(CaptionButtonTest, PressCueThenItsAction) {
    const CaptionClick &c = GetParam();
    ASSERT_TRUE(showMainWindow(main()));
    setSounds(client(), c.sounds);
    writeAppFile("online.inf", "3");
    // Both highlights are hidden at creation, and two of the cases click on them directly.
    main().control<QWidget>("Image130")->show();
    main().control<QWidget>("closeact")->show();

    clickMain(QString::fromLatin1(c.control));

    // The whole list is compared, so a hover cue played along with the press would fail the test
    // as well.
    EXPECT_EQ(services_.cues.played, c.sounds ? QStringList{"press.wav"} : QStringList{});
    EXPECT_EQ(main().hoverCueFlag(), c.sounds ? "1" : "0");
    // Qt counts a minimised window as visible, so isVisible() turns false only for a real close.
    // The counter file gives a second sign, because closing deletes it and minimising does not.
    EXPECT_EQ(main().isVisible(), !c.closes);
    EXPECT_EQ(appFileExists("online.inf"), !c.closes);
    EXPECT_EQ(main().isMinimized(), !c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, CaptionButtonTest,
    ::testing::Values(CaptionClick{"Image4", true, false}, CaptionClick{"Image130", false, false},
                      CaptionClick{"Image6", false, true}, CaptionClick{"closeact", true, true}),
    [](const auto &test) {
        // Joins control and sound setting, for example "Image4SoundsOn".
        return std::string(test.param.control) + (test.param.sounds ? "SoundsOn" : "SoundsOff");
    });

// ---------------------------------------------------------------- clock and tray

TEST_F(MainWindowTest, ClockShowsTheTimeInTheLongFormat) {
    QLabel *clock = main().control<QLabel>("Label41");
    const QString format = longTimeFormat();
    // The clock is read before and after the update because a second may tick over in between. If
    // the first reading is 12:00:00 and the second 12:00:01, either text is accepted.
    const QString before = QLocale::system().toString(QTime::currentTime(), format);
    main().Timer5Timer();
    const QString after = QLocale::system().toString(QTime::currentTime(), format);
    EXPECT_TRUE(clock->text() == before || clock->text() == after) << clock->text().toStdString();
    // An empty format would make both readings and the label empty and let the comparison above
    // pass.
    EXPECT_FALSE(clock->text().isEmpty());
}

TEST_F(MainWindowTest, TrayCarriesHintAndMenu) {
    EXPECT_EQ(main().Tray->toolTip(), "VO Raze Ziroda");
    EXPECT_EQ(main().Tray->contextMenu(), main().PopupMenu1);
    const QList<QAction *> items = main().PopupMenu1->actions();
    // Stops the test on a wrong count, as the entries are indexed right after.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], main().Updateto1);
    EXPECT_EQ(items[0]->text(), "Update to");
    EXPECT_FALSE(items[0]->isVisible());
    EXPECT_EQ(items[1]->text(), "About");
    EXPECT_EQ(items[2]->text(), "Exit");
    EXPECT_EQ(main().BalloonTitle, "Vorbix Update");
    EXPECT_EQ(main().BalloonHint, "Vorbix");
    main().ShowBalloonHint(); // without a tray host: nothing, and no harm

    writeAppFile("statistic.inf", "1");
    // The counter file is the trace of the close: it disappears only if Exit took the path that
    // CloseTest covers.
    main().Exit1->trigger();
    EXPECT_FALSE(appFileExists("statistic.inf")) << "Exit did not close the main window";
}

TEST_F(MainWindowTest, TrayLeftClickRestoresOnlyAMinimisedClient) {
    ASSERT_TRUE(showMainWindow(main()));
    // The signal is emitted by hand, so no real tray is needed. The first click meets a window
    // that is not minimised and must leave it as it is.
    emit main().Tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(main().isMinimized());
    EXPECT_TRUE(main().isVisible());

    main().minimiseClient();
    // The clicks below prove nothing unless the window is really minimised, hence the hard stop.
    ASSERT_TRUE(main().isMinimized());
    emit main().Tray->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(main().isMinimized()) << "the right button only opens the menu";
    emit main().Tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(main().isMinimized());
    EXPECT_TRUE(main().isVisible());
}

} // namespace
} // namespace vorbix::testing
