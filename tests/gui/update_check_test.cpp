// The client's update check against a real loopback site, its three windows,
// the update icon, the tray item and the hand-over to the updater.
#include "client/joining/launch_failure.h"
#include "client/startup/update_check.h"
#include "client/windows/new_version_window.h"
#include "client/windows/news_window.h"
#include "client/windows/no_update_window.h"
#include "client/windows/settings_window.h"
#include "client/windows/startup_window.h"
#include "client/windows/update_error_window.h"
#include "common/download.h"
#include "common/version.h"
#include "tests/gui/support/client_fixture.h"
#include "tests/gui/support/read_only_folder.h"
#include "tests/gui/support/shown_main_window.h"
#include "tests/support/test_http_server.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTemporaryDir>

#include <optional>

namespace vorbix::testing {
namespace {

const QByteArray ManifestPath = "/serverstatus/update/version.inf";

// Ends each line with CRLF, the last one too, so the result can be compared byte for byte with a
// file the client wrote: two lines "[Setting]" and "ver=" give "[Setting]\r\nver=\r\n".
QByteArray ini(std::initializer_list<QByteArray> lines) {
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The build's own version, which a site names when it has nothing new, and the version of
// a later release (tests/CMakeLists.txt).
const QByteArray Built = ClientVersion;
const QByteArray Later = VORBIX_LATER_VERSION_1;

// Keeps the first-run prompt away, which would otherwise add its own window, cue and balloon text
// to what a test records. Tests that need another key append it, as [Setting] is the last section.
const QByteArray NotFirstRun = ini({"[Setting]", "first=false"});

// Runs the update check against a loopback server. A test writes the app files, offers a manifest,
// then calls check(), which returns the steps of the progress bar and the modal windows that came
// up; the rest is read from the client's windows, timers and files afterwards.
class UpdateCheckTest : public ClientFixture {
protected:
    // Only the site's base address is replaced; the other hosts stay on the made-up names. A
    // filled siteBase_ wins over the server, which is how a test points the client at an address
    // where nothing listens.
    SiteConfig site() override {
        SiteConfig config = RecordingServices::testSite();
        config.siteBase = siteBase_.isEmpty() ? server_.baseUrl() : siteBase_;
        return config;
    }

    // The body is registered first and a status other than 200 is then set for the same path.
    void offerManifest(const QByteArray &body, int status = 200) {
        server_.serveBytes(ManifestPath, body, "text/plain");
        if (status != 200)
            server_.failWith(ManifestPath, status);
    }

    // "Ano / Yes" in the new version window; any other modal window is closed.
    std::function<void(QWidget *)> answerYes() {
        // The window is recognised by its address, not its name, so an unexpected modal window is
        // closed instead of blocking the test in its event loop.
        return [this](QWidget *window) {
            if (window == &newVersion())
                window->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            else
                window->close();
        };
    }

    // Stage 3 after its first step, as the frame runs it: the bar stands at 63.
    struct Run {
        // Values the bar took after 63, in order. valueChanged is sent only on a real change, so a
        // step that set the same value twice would appear once.
        std::vector<int> progress;
        QStringList modals;
    };
    // Without an argument, each modal window is closed as it appears, so the check runs to its end
    // unattended. A test passes its own function to look at the state at that moment or to press a
    // button.
    Run check(std::function<void(QWidget *)> onModal = [](QWidget *w) { w->close(); }) {
        QProgressBar *bar = windows().startup->stav;
        // Set before the connection below is made, so 63 itself is not among the recorded steps.
        bar->setValue(63);
        Run run;
        QObject::connect(bar, &QProgressBar::valueChanged,
                         [&run](int value) { run.progress.push_back(value); });
        {
            // The handler has to exist before the check starts, because the modal windows open
            // inside runUpdateCheck() and it would not return while one stayed open.
            ModalHandler modals(std::move(onModal));
            runUpdateCheck(client());
            // Taken before the scope ends, as the handler's list goes with it.
            run.modals = modals.seen;
        }
        // The lambda above refers to the local run, so it must not be called after this function
        // returns. disconnect() without arguments drops all connections to the bar's signals, not
        // just this one.
        bar->disconnect();
        return run;
    }

    QString balloonTitle() { return main().BalloonTitle; }
    QString balloonText() { return main().BalloonHint; }
    TForm11 &newVersion() { return *windows().newVersion; }

    test::TestHttpServer server_;
    QString siteBase_; // set before SetUp for a site that is not there
};

// ---- the manifests -----------------------------------------------------------

struct ManifestCase {
    const char *name;
    std::optional<int> status; // none: no server answers at all
    QByteArray body;
    bool newRelease;
    QStringList labels;      // Label6, Label8, Label9
    QByteArray refused = {}; // refused.dat before the check, when the updater left one
};

// The version is compared for being different, not for being higher: 1.8.2 and 1.9 both count as
// new. A missing key, a page that is no manifest and a failed request fall back to the built
// version and offer nothing, whereas an empty value, "ver=", differs and is offered. Notes that
// are absent read "n/a". A refusal holds only for the same serial: with 5 refused, 5 stays quiet
// and 6 is offered.
const ManifestCase Manifests[] = {
    {"SameVersion",
     200,
     ini({"[Setting]", "ver=" + Built, "new1=Faster", "new2=Fixes"}),
     false,
     {Built, "Faster", "Fixes"}},
    {"NewerVersion",
     200,
     ini({"[Setting]", "ver=1.9", "new1=New maps", "new2=Chat"}),
     true,
     {"1.9", "New maps", "Chat"}},
    {"OlderVersionCountsAsNew",
     200,
     ini({"[Setting]", "ver=1.8.2"}),
     true,
     {"1.8.2", "n/a", "n/a"}},
    {"EmptyVersionCountsAsNew", 200, ini({"[Setting]", "ver="}), true, {"", "n/a", "n/a"}},
    {"TrailingBlanksAreNotADifference",
     200,
     ini({"[Setting]", "ver=" + Built + "   "}),
     false,
     {Built, "n/a", "n/a"}},
    {"OtherLetterCaseIsNew",
     200,
     ini({"[Setting]", "ver=" + Built + "B"}),
     true,
     {Built + "B", "n/a", "n/a"}},
    {"HtmlPageMeansDefaults",
     200,
     "<html><body><h1>Oops</h1></body></html>",
     false,
     {Built, "n/a", "n/a"}},
    {"NoVersionKey",
     200,
     ini({"[Setting]", "new1=Only notes"}),
     false,
     {Built, "Only notes", "n/a"}},
    {"MarkupShownAsText",
     200,
     ini({"[Setting]", "ver=<b>2.0</b>", "new1=<i>x</i> & y"}),
     true,
     {"<b>2.0</b>", "<i>x</i> & y", "n/a"}},
    // The updater refused the later release of serial 5: not offered again until another
    // publish.
    {"RefusedReleaseIsNotOfferedAgain",
     200,
     ini({"[Setting]", "ver=" + Later, "new1=a", "new2=b", "serial=5"}),
     false,
     {Later, "a", "b"},
     ini({"[Setting]", "ver=" + Later, "serial=5"})},
    {"AnotherPublishIsOffered",
     200,
     ini({"[Setting]", "ver=" + Later, "new1=a", "new2=b", "serial=6"}),
     true,
     {Later, "a", "b"},
     ini({"[Setting]", "ver=" + Later, "serial=5"})},
    {"NotFound", 404, "<html>404</html>", false, {Built, "n/a", "n/a"}},
    {"ServerError", 500, "", false, {Built, "n/a", "n/a"}},
    {"NoServer", std::nullopt, "", false, {Built, "n/a", "n/a"}},
};

// Runs the check once for each row of Manifests, with the row's refused.dat in place where it has
// one.
class ManifestTest : public UpdateCheckTest, public ::testing::WithParamInterface<ManifestCase> {
protected:
    void SetUp() override {
        // The address must be chosen before the base SetUp runs, since siteBase_ has no effect
        // once the fixture has asked for the site.
        if (!GetParam().status)
            siteBase_ = QStringLiteral("http://127.0.0.1:") + QString::number(unusedPort());
        UpdateCheckTest::SetUp();
    }
    // Listening without a port number lets the system pick a free one. The probe closes when it
    // goes out of scope, so the returned port no longer has a listener and a connection to it is
    // refused.
    static quint16 unusedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }
};

// Follows one manifest through everything the check touches: progress, windows, cue, files,
// balloon, tray item, labels and timers. The expectations hang on two flags, newRelease from the
// row and failed from the status.
TEST_P(ManifestTest, RecordsAnnouncesAndEndsTheStartUp) {
    const ManifestCase &c = GetParam();
    writeAppFile(QStringLiteral("data.dat"), NotFirstRun);
    // Laid down so that both outcomes leave a trace: a new release must overwrite it with the
    // served body, and without one it must be gone.
    writeAppFile(QStringLiteral("version.inf"), "[Setting]\r\nver=0.1\r\n"); // an earlier one
    if (!c.refused.isEmpty())
        writeAppFile(QStringLiteral("refused.dat"), c.refused);
    if (c.status)
        offerManifest(c.body, *c.status);
    // Sounds are switched on so that the cue of the error window can be recorded.
    windows().settings->CheckBox1->setChecked(true);
    // No answer at all and an answer other than 200 are treated alike: both bring the error
    // window, TForm13.
    const bool failed = !c.status || *c.status != 200;

    const Run run = check();

    // The steps are the same for success, refusal and failure, so the bar reaches 100 whatever the
    // site says.
    EXPECT_EQ(run.progress, (std::vector<int>{73, 80, 90, 100}));
    EXPECT_EQ(run.modals, failed ? QStringList{"TForm13"} : QStringList{});
    EXPECT_EQ(services_.cues.played, failed ? QStringList{"error.wav"} : QStringList{});
    // Written in both cases. The update icon later goes by this file, so a stale ready=true must
    // not outlive a check that found nothing.
    EXPECT_EQ(readAppFile(QStringLiteral("update.dat")),
              c.newRelease ? "[Setting]\r\nready=true\r\n" : "[Setting]\r\nready=false\r\n");
    EXPECT_EQ(appFileExists(QStringLiteral("version.inf")), c.newRelease);
    if (c.newRelease) {
        // The manifest is stored exactly as served, byte for byte.
        EXPECT_EQ(readAppFile(QStringLiteral("version.inf")), c.body);
    }

    const QString ver = c.labels.front();
    // Without a new release the balloon keeps the texts it was created with.
    EXPECT_EQ(balloonTitle(), "Vorbix Update");
    EXPECT_EQ(balloonText(), c.newRelease ? "K dispozici nová verze Vorbix " + ver +
                                                ". New version of Vorbix " + ver + " available!"
                                          : "Vorbix");
    EXPECT_EQ(main().Updateto1->isVisible(), c.newRelease);
    // In an action's text a single & marks a shortcut key and is not shown, so it is doubled: a
    // version "a&b" has to be set as "Update to a&&b". The balloon text above takes the version
    // unchanged.
    EXPECT_EQ(main().Updateto1->text(),
              c.newRelease ? "Update to " + QString(ver).replace("&", "&&") : "Update to");
    // With a new release the timer is left running, and its tick is what opens the new version
    // window; the check itself does not open it, so run.modals stays empty.
    EXPECT_EQ(main().shownew->isActive(), c.newRelease);

    const QStringList labels{newVersion().Label6->text(), newVersion().Label8->text(),
                             newVersion().Label9->text()};
    EXPECT_EQ(labels, c.labels);
    // The texts come from the site. As plain text "<b>2.0</b>" shows its tags; with automatic
    // detection a QLabel would render them.
    for (QLabel *label : {newVersion().Label6, newVersion().Label8, newVersion().Label9})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // The start-up window has to be accepted, not merely hidden, after failures too.
    EXPECT_FALSE(windows().startup->isVisible());
    EXPECT_EQ(windows().startup->result(), QDialog::Accepted);
    EXPECT_TRUE(main().news->isActive());
    EXPECT_FALSE(main().updatert->isActive());
}

INSTANTIATE_TEST_SUITE_P(Site, ManifestTest, ::testing::ValuesIn(Manifests),
                         [](const auto &test) { return std::string(test.param.name); });

// An error answer ends the check at once, whatever its body does: the start-up window
// goes, the error window said why.
struct ErrorAnswer {
    const char *name;
    int status;
    qint64 bytesPerSecond; // of a body that never ends; 0: as fast as it goes
};

class ManifestErrorAnswer : public UpdateCheckTest,
                            public ::testing::WithParamInterface<ErrorAnswer> {};

// The body never ends, so a check that read it to the end would hang. It must decide by the status
// alone, whether the bytes drip at one per second or pour in.
TEST_P(ManifestErrorAnswer, EndsTheStartUpAtOnce) {
    writeAppFile(QStringLiteral("data.dat"), NotFirstRun);
    server_.endlessAnswer(ManifestPath, GetParam().status, GetParam().bytesPerSecond);

    QElapsedTimer took;
    took.start();
    const Run run = check();
    // In milliseconds. Generous for a loopback answer, yet far too short for a check that waits on
    // the body.
    EXPECT_LT(took.elapsed(), 5000) << "the check waited on an error's body";
    EXPECT_EQ(run.progress, (std::vector<int>{73, 80, 90, 100}));
    EXPECT_EQ(run.modals, QStringList{"TForm13"});
    EXPECT_FALSE(appFileExists(QStringLiteral("version.inf")));
    EXPECT_EQ(windows().startup->result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ManifestErrorAnswer,
                         ::testing::Values(ErrorAnswer{"NotFoundDripping", 404, 1},
                                           ErrorAnswer{"NotFoundEndless", 404, 0},
                                           ErrorAnswer{"ServerErrorDripping", 500, 1},
                                           ErrorAnswer{"ServerErrorEndless", 500, 0}),
                         [](const auto &test) { return std::string(test.param.name); });

// The news page must be loaded exactly once, while for the statistics view only the latest address
// counts, as it may have navigated before.
TEST_F(UpdateCheckTest, LoadsTheNewsWindowsPageAndTheVersionStatistics) {
    writeAppFile(QStringLiteral("data.dat"), NotFirstRun);
    offerManifest(ini({"[Setting]", "ver=" + Built}));
    check();
    EXPECT_EQ(recorded(windows().news->WebBrowser1)->navigations,
              std::vector<QUrl>{QUrl(server_.baseUrl() + "/serverstatus/th_news.php")});
    EXPECT_EQ(recorded(main().WebBrowser3)->navigations.back(),
              QUrl(server_.baseUrl() + "/serverstatus/statistic/" + Built + "/"));
}

// CheckBox1 of the settings window is left alone here, unlike in ManifestTest, so the same error
// window must come without error.wav.
TEST_F(UpdateCheckTest, ErrorWindowHasNoCueWithSoundsOff) {
    writeAppFile(QStringLiteral("data.dat"), NotFirstRun);
    offerManifest("", 404);
    EXPECT_EQ(check().modals, QStringList{"TForm13"});
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

// ---- the first run -----------------------------------------------------------

struct FirstCase {
    const char *name;
    const char *dataFile; // null: none
    bool prompt;
};

class FirstRunTest : public UpdateCheckTest, public ::testing::WithParamInterface<FirstCase> {};

// A missing file and a missing key both count as "true". The comparison is case-sensitive, so
// "TRUE" does not prompt.
TEST_P(FirstRunTest, PromptsOnlyWhileFirstIsExactlyTrue) {
    const FirstCase &c = GetParam();
    if (c.dataFile)
        writeAppFile(QStringLiteral("data.dat"), c.dataFile);
    offerManifest(ini({"[Setting]", "ver=" + Built}));
    // These are filled while the prompt is open, because the check goes on afterwards and the bar
    // has long left 73 when check() returns.
    int barAtPrompt = 0;
    QString titleAtPrompt;
    QStringList cuesAtPrompt;
    QString flagAtPrompt;
    const Run run = check([&](QWidget *window) {
        barAtPrompt = windows().startup->stav->value();
        titleAtPrompt = balloonTitle();
        cuesAtPrompt = services_.cues.played;
        flagAtPrompt = main().hoverCueFlag();
        window->close();
    });

    EXPECT_EQ(run.modals, c.prompt ? QStringList{"TForm5"} : QStringList{});
    if (c.prompt) {
        // The prompt comes after the first step and holds the check there: 80 follows only once
        // the window is closed.
        EXPECT_EQ(barAtPrompt, 73);
        EXPECT_EQ(titleAtPrompt, "První spuštění / First run");
        EXPECT_EQ(balloonText(), "Nejdříve je nutné správně nastavit cesty ke hrám a programům. "
                                 "First you must set paths to games and programs");
        EXPECT_EQ(cuesAtPrompt, QStringList{"firstrun.wav"}) << "played with sounds off";
        EXPECT_EQ(flagAtPrompt, "1");
    } else {
        EXPECT_TRUE(services_.cues.played.isEmpty());
        EXPECT_EQ(main().hoverCueFlag(), "0");
    }
    // The prompt delays the check but does not shorten it; the steps match those of a run without
    // it.
    EXPECT_EQ(run.progress, (std::vector<int>{73, 80, 90, 100}));
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, FirstRunTest,
    ::testing::Values(FirstCase{"NoFile", nullptr, true},
                      FirstCase{"NoKey", "[Setting]\r\ncsloc=x\r\n", true},
                      FirstCase{"True", "[Setting]\r\nfirst=true\r\n", true},
                      FirstCase{"TrueInCapitals", "[Setting]\r\nfirst=TRUE\r\n", false},
                      FirstCase{"False", "[Setting]\r\nfirst=false\r\n", false}),
    [](const auto &test) { return std::string(test.param.name); });

// Starts without data.dat, so the prompt opens, and check() closes it unsaved. Nothing may then
// record the first run as done, or the next start would skip the prompt.
TEST_F(UpdateCheckTest, FirstRunClosedWithoutSavingComesBack) {
    offerManifest(ini({"[Setting]", "ver=" + Built}));
    check();
    EXPECT_FALSE(readAppFile(QStringLiteral("data.dat")).contains("first=false"));
}

TEST_F(UpdateCheckTest, FirstRunSavedDoesNotComeBack) {
    offerManifest(ini({"[Setting]", "ver=" + Built}));
    const Run run = check([](QWidget *window) {
        auto *save = window->findChild<QWidget *>(QStringLiteral("Image1"));
        // Image1 is looked up as a plain QWidget, which has no click(), so a real mouse click is
        // sent to a point inside it.
        QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(10, 10));
    });
    EXPECT_EQ(run.modals, QStringList{"TForm5"});
    EXPECT_TRUE(readAppFile(QStringLiteral("data.dat")).contains("first=false\r\n"));
    EXPECT_EQ(run.progress.back(), 100);
}

// ---- notshow -----------------------------------------------------------------

struct NotShowCase {
    const char *name;
    const char *stored; // null: no key
    bool ticked;
    bool opensItself;
};

class NotShowTest : public UpdateCheckTest, public ::testing::WithParamInterface<NotShowCase> {};

// The box and the automatic window are decided separately. The box is ticked only by "true"; the
// window opens itself on "false" or a missing key. A value such as "maybe" therefore gives
// neither.
TEST_P(NotShowTest, SetsTheBoxAndDecidesTheAutomaticWindow) {
    const NotShowCase &c = GetParam();
    QByteArray data = NotFirstRun;
    if (c.stored)
        data += "notshow=" + QByteArray(c.stored) + "\r\n";
    writeAppFile(QStringLiteral("data.dat"), data);
    offerManifest(ini({"[Setting]", "ver=1.9"}));
    // Starts the box in the opposite state, so the expectation below can hold only if the check
    // really set it.
    newVersion().CheckBox1->setChecked(!c.ticked);

    check();

    EXPECT_EQ(newVersion().CheckBox1->isChecked(), c.ticked);
    EXPECT_EQ(main().shownew->isActive(), c.opensItself);
    EXPECT_TRUE(main().Updateto1->isVisible()) << "announced either way";
    // The box writes data.dat when clicked, so setting it from the stored value must not go the
    // same way. For "maybe" that would replace the user's text.
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")), data) << "setting the box writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Values, NotShowTest,
                         ::testing::Values(NotShowCase{"True", "true", true, false},
                                           NotShowCase{"False", "false", false, true},
                                           NotShowCase{"Missing", nullptr, false, true},
                                           NotShowCase{"HandEdited", "maybe", false, false}),
                         [](const auto &test) { return std::string(test.param.name); });

// The first click adds notshow at the end of the section and the second changes it in place. The
// other keys keep their values and order.
TEST_F(UpdateCheckTest, NewVersionCheckBoxWritesNotShowOnEveryClick) {
    writeAppFile(QStringLiteral("data.dat"), ini({"[Setting]", "csloc=/g/hl.exe", "first=false"}));
    newVersion().show();
    newVersion().CheckBox1->click();
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")),
              ini({"[Setting]", "csloc=/g/hl.exe", "first=false", "notshow=true"}));
    newVersion().CheckBox1->click();
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")),
              ini({"[Setting]", "csloc=/g/hl.exe", "first=false", "notshow=false"}));
}

// ---- the update icon, the tray item, the windows -------------------------------

struct IconCase {
    const char *name;
    const char *updateFile; // null: none
    bool pending;
};

class UpdateIconTest : public UpdateCheckTest,
                       public ::testing::WithParamInterface<std::tuple<IconCase, const char *>> {};

// The icon goes by update.dat alone and asks no server. Exactly "true" starts the timer that opens
// the new version window; a missing file, "false" or "TRUE" brings a beep and the no-update
// window, TForm12.
TEST_P(UpdateIconTest, DecidesByUpdateDat) {
    const auto &[c, icon] = GetParam();
    if (c.updateFile)
        writeAppFile(QStringLiteral("update.dat"), c.updateFile);
    // Sounds are on, so the empty cue list at the end shows that this path beeps and plays no cue.
    windows().settings->CheckBox1->setChecked(true);
    QStringList modals;
    {
        ModalHandler handler;
        clickMain(QString::fromLatin1(icon));
        // Polls, since the window may come up only after the click has returned. The list is
        // copied afterwards because the handler ends with this scope.
        QTRY_COMPARE(handler.seen.size(), c.pending ? 0 : 1);
        modals = handler.seen;
    }
    EXPECT_EQ(modals, c.pending ? QStringList{} : QStringList{"TForm12"});
    EXPECT_EQ(services_.beeper.beeps, c.pending ? 0 : 1);
    EXPECT_EQ(main().shownew->isActive(), c.pending);
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

// Four states of the file times two icons make eight tests, named like "Ready_Image156".
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateIconTest,
    ::testing::Combine(
        ::testing::Values(IconCase{"NoFile", nullptr, false},
                          IconCase{"Ready", "[Setting]\r\nready=true\r\n", true},
                          IconCase{"NotReady", "[Setting]\r\nready=false\r\n", false},
                          IconCase{"ReadyInCapitals", "[Setting]\r\nready=TRUE\r\n", false}),
        ::testing::Values("Image156", "Image155")),
    [](const auto &test) {
        return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param);
    });

// Calls the tick's function directly instead of waiting for the timer. The timer is started first
// so that its stopping can be seen; left running, it would open the window again.
TEST_F(UpdateCheckTest, ShownewTickStopsAndOpensTheNewVersionWindow) {
    main().shownew->start();
    ModalHandler handler;
    shownewTimer(client());
    EXPECT_EQ(handler.seen, QStringList{"TForm11"});
    EXPECT_FALSE(main().shownew->isActive());
}

// A due tick while a download waits in its loop (a counter refresh) would open the
// modal window inside that loop; it waits for the download's end instead.
TEST_F(UpdateCheckTest, ShownewTickWaitsWhileADownloadRuns) {
    server_.serveBytes("/slow", "body");
    // The download now stays in its loop until resumeStalled() is called, which gives the tick
    // time to fall due inside it.
    server_.stallAfter("/slow", 0);
    ModalHandler handler;
    // Started before the download, so that the tick comes while fetch() is still waiting.
    main().shownew->start();
    // The placeholder differs from the expected empty list, so the test fails if the look during
    // the download never took place.
    QStringList seenDuring{"not looked"};
    // Looks first and resumes afterwards: in the other order the download could end and the window
    // open before the list was copied.
    QTimer::singleShot(700, [&] {
        seenDuring = handler.seen;
        server_.resumeStalled();
    });
    QTemporaryDir target;
    EXPECT_TRUE(UrlDownloader().fetch(QUrl(server_.url("/slow")), target.filePath("slow")));
    EXPECT_EQ(seenDuring, QStringList{});
    EXPECT_TRUE(main().shownew->isActive()) << "the tick was lost instead of put off";

    // Once the download is over, the event loop has to run for the next tick to arrive; up to two
    // seconds are allowed for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handler.seen.isEmpty(); }, 2000));
    EXPECT_EQ(handler.seen, QStringList{"TForm11"});
    EXPECT_FALSE(main().shownew->isActive());
}

// trigger() comes back only after the modal window has been closed by the handler, so the list can
// be compared without waiting. The timer plays no part on this path.
TEST_F(UpdateCheckTest, TrayItemOpensTheNewVersionWindowAtOnce) {
    ModalHandler handler;
    main().Updateto1->trigger();
    EXPECT_EQ(handler.seen, QStringList{"TForm11"});
    EXPECT_FALSE(main().shownew->isActive());
}

// Declining must leave no trace: no updater is started and no data.dat is created, so the refusal
// is not remembered as notshow.
TEST_F(UpdateCheckTest, NotNowClosesAndChangesNothing) {
    ModalHandler handler([](QWidget *window) {
        window->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    main().Updateto1->trigger();
    EXPECT_FALSE(newVersion().isVisible());
    EXPECT_TRUE(services_.launcher.launches.empty());
    EXPECT_FALSE(appFileExists(QStringLiteral("data.dat")));
}

// An updater that does not start leaves the client running and says why.
TEST_F(UpdateCheckTest, YesWithAnUpdaterThatCannotStartKeepsTheClient) {
    services_.launcher.outcome = LaunchOutcome::FileMissing;
    // The main window must really be on screen first, otherwise the later check that it is still
    // visible would prove nothing.
    ASSERT_TRUE(showMainWindow(main()));
    ModalHandler handler(answerYes());
    main().Updateto1->trigger();

    ASSERT_EQ(services_.launcher.launches.size(), 1u);
    EXPECT_TRUE(main().isVisible()) << "the client closed without an updater";
    // The message is still open after trigger() has returned, so it is fetched here and closed at
    // the end by the test itself. Its text is the updater's path, a line break and the reason.
    QMessageBox *told = shownLaunchFailure();
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(), appFile("vorbix_update") + "\nSoubor nebyl nalezen.");
    told->close();
}

// The two .inf files are laid down because closing the main window removes them; their absence
// afterwards shows that the client went through its ordinary close. The updater is started once,
// by its full path and without parameters.
TEST_F(UpdateCheckTest, YesClosesTheClientAndStartsTheUpdaterFromTheAppFolder) {
    writeAppFile(QStringLiteral("online.inf"), "3");
    writeAppFile(QStringLiteral("statistic.inf"), "1234");
    ModalHandler handler(answerYes());
    main().Updateto1->trigger();

    ASSERT_EQ(services_.launcher.launches.size(), 1u);
    EXPECT_EQ(services_.launcher.launches[0].path, appFile("vorbix_update"));
    EXPECT_EQ(services_.launcher.launches[0].parameters, QString());
    EXPECT_FALSE(newVersion().isVisible());
    EXPECT_FALSE(appFileExists(QStringLiteral("online.inf"))) << "the main window's own close";
    EXPECT_FALSE(appFileExists(QStringLiteral("statistic.inf")));
}

TEST_F(UpdateCheckTest, FailedWriteOfUpdateDatIsReportedAndTheStartUpStillEnds) {
    writeAppFile(QStringLiteral("data.dat"), NotFirstRun);
    offerManifest(ini({"[Setting]", "ver=1.9"}));
    // Must come after the files are written, since nothing in the folder can be changed from here
    // on. Being a local, it gives the permissions back before the fixture is torn down.
    ReadOnlyFolder readOnly(folder());
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    QString errorText;
    const Run run = check([&](QWidget *window) {
        // Only the message box about the failed write has a text to keep. The error window comes
        // first, fails the cast and is just closed.
        if (auto *box = qobject_cast<QMessageBox *>(window))
            errorText = box->text();
        window->close();
    });
    // Nothing can be written: the manifest cannot be stored, so the check reports the
    // server error, and then the write of update.dat fails too.
    EXPECT_EQ(run.modals, (QStringList{"TForm13", ""}));
    EXPECT_EQ(errorText, "Unable to write to " + appFile("update.dat") + ".");
    EXPECT_EQ(run.progress.back(), 100);
    EXPECT_FALSE(windows().startup->isVisible());
    EXPECT_TRUE(main().news->isActive());
}

TEST_F(UpdateCheckTest, WindowsHaveTheirCaptionsAndTexts) {
    struct Expected {
        QWidget *window;
        const char *caption;
        QSize size;
        QStringList texts;
    };
    // The texts are those the windows are created with, as no check runs here: the version still
    // reads "N/A", where a check would put "n/a" for a missing note. Sizes are compared exactly.
    const Expected all[] = {
        {&newVersion(),
         "New version of Vorbix avaible!",
         {273, 207},
         {"Pozor, nová verze Vorbix ke stažení!", "New version of Vorbix available for download!",
          "New version:", "N/A", "New(s) in this version:", "Aktualizovat? ", "Update now?",
          "    In next time don't show automatically this window. "}},
        {windows().noUpdate,
         "Vorbix: Aktualizace / Update",
         {394, 74},
         {"Aktualizace není k dispozici.", "No update is available at this time."}},
        {windows().updateError,
         "Chyba / Error",
         {381, 98},
         {"Chyba připojení k update serveru.", "Error of connection to update server."}},
    };
    for (const Expected &e : all) {
        // Adds the caption to each failure message, as the three windows share the same
        // expectations.
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.window->windowTitle(), QString::fromUtf8(e.caption));
        EXPECT_EQ(e.window->size(), e.size);
        QStringList texts;
        for (auto *label : e.window->findChildren<QLabel *>())
            texts << label->text();
        // Looks for each text among all the labels, so neither their order nor additional labels
        // matter.
        for (const QString &text : e.texts)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    }
}

} // namespace
} // namespace vorbix::testing
