// The statistics counters against a real loopback site.
#include "client/status/counters.h"
#include "common/download.h"
#include "tests/gui/support/client_fixture.h"
#include "tests/gui/support/shown_main_window.h"
#include "tests/support/test_http_server.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace vorbix::testing {
namespace {

// The paths the page files are served under. The client stores the first as statistic.inf and the
// second as online.inf, and the tests count requests by these same paths, so a change here moves
// the served file and the hit count together.
const QByteArray AccessPath = "/serverstatus/statistic/pocet.inc";
const QByteArray OnlinePath = "/serverstatus/statistic/online/online.inc";

// Runs the client against a loopback server. A test puts bodies or faults on the server, drives
// firstPass or onlinecounterTimer by hand instead of waiting for timers, then reads the labels,
// the files in the application folder and the calls the web views recorded.
class CountersTest : public ClientFixture {
protected:
    // The two bases differ by "/bare" so that a test can tell them apart: the counter files must
    // be asked for under siteBase, the hidden pages under siteBaseBare. With one address for both,
    // a mix-up would go unnoticed.
    SiteConfig site() override {
        SiteConfig config = RecordingServices::testSite();
        config.siteBase = server.baseUrl();
        config.siteBaseBare = server.baseUrl() + "/bare";
        return config;
    }

    // Called again, it replaces both bodies, which is how a test makes the site's numbers change
    // between two refreshes.
    void serve(const QByteArray &access, const QByteArray &online) {
        server.serveBytes(AccessPath, access, "text/plain");
        server.serveBytes(OnlinePath, online, "text/plain");
    }

    // Stage 1 alone: the chain it starts is not followed here.
    void firstPass() {
        main().Timer6Timer();
        // Stopped after the call, because the pass itself sets the chain going; left running, it
        // would fire in any test that later turns the event loop.
        main().Timer4->stop();
    }

    QLabel *access() { return main().control<QLabel>("stat"); }
    QLabel *online() { return main().control<QLabel>("Label52"); }
    // WebBrowser4 belongs to the access counter and WebBrowser5 to the online counter. The views
    // only record navigations and refreshes here, so the tests compare addresses and counts.
    RecordingWebView *view(const char *name) {
        return services_.webViews.view(QString::fromLatin1(name));
    }

    test::TestHttpServer server;
};

TEST_F(CountersTest, FirstPassShowsBothFilesAndRequestsTheHiddenPages) {
    serve("4711", "3");
    firstPass();

    EXPECT_EQ(access()->text(), "4711");
    EXPECT_EQ(online()->text(), "3");
    EXPECT_EQ(readAppFile("statistic.inf"), "4711");
    EXPECT_EQ(readAppFile("online.inf"), "3");
    EXPECT_EQ(view("WebBrowser4")->navigations,
              std::vector<QUrl>{QUrl(server.url("/bare/serverstatus/statistic/"))});
    EXPECT_EQ(view("WebBrowser5")->navigations,
              std::vector<QUrl>{QUrl(server.url("/bare/serverstatus/statistic/online/"))});
    // The pass must leave this view alone.
    EXPECT_TRUE(view("WebBrowser3")->navigations.empty());
}

// A server error and a missing file count alike as no value. The first pass and one refresh both
// fail, so N/A must outlast repeated failures, and a later refresh must recover without a new
// first pass.
TEST_F(CountersTest, WithoutTheSiteBothStayNotAvailableUntilItAnswers) {
    server.failWith(AccessPath, 500);
    server.failWith(OnlinePath, 404);
    firstPass();
    main().onlinecounterTimer();
    EXPECT_EQ(access()->text(), "N/A");
    EXPECT_EQ(online()->text(), "N/A");
    EXPECT_FALSE(appFileExists("statistic.inf"));

    serve("12", "1");
    server.clearFault(AccessPath);
    server.clearFault(OnlinePath);
    main().onlinecounterTimer();
    EXPECT_EQ(access()->text(), "12");
    EXPECT_EQ(online()->text(), "1");
}

TEST_F(CountersTest, NoServerAtAllLeavesNotAvailable) {
    // With no listener the download fails on the connection itself, not on an HTTP status as in
    // the test before.
    server.stop();
    firstPass();
    EXPECT_EQ(access()->text(), "N/A");
    EXPECT_EQ(online()->text(), "N/A");
}

// The labels hold their own text: the failed refresh removes the files that the first pass wrote,
// yet 100 and 7 stay shown.
TEST_F(CountersTest, LastValuesStayWhenTheSiteStopsAnswering) {
    serve("100", "7");
    firstPass();
    server.stop();
    main().onlinecounterTimer();

    EXPECT_EQ(access()->text(), "100");
    EXPECT_EQ(online()->text(), "7");
    EXPECT_FALSE(appFileExists("statistic.inf")) << "a failed download leaves no file";
    EXPECT_FALSE(appFileExists("online.inf"));
}

// The whole file, as plain text: line breaks stay, markup is shown, not obeyed.
struct FileCase {
    const char *name;
    QByteArray body;
    QString shown;
    // Lines that must be visible, not line breaks: "5\n" keeps its break in the text but needs the
    // height of 1 line.
    int lines;
};

class CounterTextTest : public CountersTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CounterTextTest, LabelShowsTheWholeFile) {
    const FileCase &c = GetParam();
    serve(c.body, c.body);
    firstPass();
    for (QLabel *label : {access(), online()}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        const int lineHeight = label->fontMetrics().lineSpacing();
        // One pixel of slack is allowed. With a line spacing of 16, two lines need a height of at
        // least 31; for the empty file the bound is -1, so only its text and format are really
        // checked.
        EXPECT_GE(label->height(), c.lines * lineHeight - 1) << "a line of the file is cut off";
    }
}

// The Czech case checks decoding as UTF-8: c5 99 and c3 ad are two bytes each and must become one
// letter each, so 9 bytes are shown as 7 characters.
INSTANTIATE_TEST_SUITE_P(
    Files, CounterTextTest,
    ::testing::Values(FileCase{"Number", "4711", "4711", 1},
                      FileCase{"TwoLines", "12\n34", "12\n34", 2},
                      FileCase{"TrailingLineBreak", "5\n", "5\n", 1},
                      FileCase{"Html", "<b>42</b><img src=x>", "<b>42</b><img src=x>", 1},
                      FileCase{"Empty", "", "", 0},
                      FileCase{"Czech", "P\xc5\x99\xc3\xadstup", "P\u0159\u00edstup", 1}),
    [](const auto &test) { return std::string(test.param.name); });

// The counters themselves keep the site's text plain, on any label they are given (a
// label's own default reads markup).
TEST_F(CountersTest, AnyLabelShowsTheSitesMarkupAsWritten) {
    serve("<b>7</b>", "<img src=x>3");
    QLabel accessLabel, onlineLabel;
    // Guards the test's premise: if labels were plain from the start, the format checks below
    // would pass without the counters doing anything.
    ASSERT_EQ(accessLabel.textFormat(), Qt::AutoText);
    const SiteConfig config = site();
    StatisticsCounters counters(
        config, {&accessLabel, &onlineLabel, view("WebBrowser4"), view("WebBrowser5")});
    DownloadBudget startup(std::chrono::seconds(30));
    counters.firstPass(startup);
    EXPECT_EQ(accessLabel.text(), "<b>7</b>");
    EXPECT_EQ(accessLabel.textFormat(), Qt::PlainText);
    EXPECT_EQ(onlineLabel.text(), "<img src=x>3");
    EXPECT_EQ(onlineLabel.textFormat(), Qt::PlainText);
}

// A refresh downloads both files again but reloads just one page. One first pass and two refreshes
// give 3 hits on each file, 2 reloads of the online page, and still the single navigation of the
// access page.
TEST_F(CountersTest, RefreshReloadsTheOnlinePageOnly) {
    serve("1", "2");
    firstPass();
    main().onlinecounterTimer();
    main().onlinecounterTimer();
    EXPECT_EQ(view("WebBrowser5")->refreshes, 2);
    EXPECT_EQ(view("WebBrowser4")->refreshes, 0);
    EXPECT_EQ(view("WebBrowser4")->navigations.size(), 1u);
    EXPECT_EQ(server.hits(AccessPath), 3);
    EXPECT_EQ(server.hits(OnlinePath), 3);
}

// Minimised, the client lets its shown pages sleep, yet the counters and the online
// page go on at every refresh; the restore wakes the pages.
TEST_F(CountersTest, MinimisedClientKeepsCountingWhileItsPagesSleep) {
    serve("1", "2");
    firstPass();
    ASSERT_TRUE(showMainWindow(main()));
    main().minimiseClient();
    ASSERT_TRUE(main().isMinimized());
    EXPECT_TRUE(services_.webViews.dormant);
    serve("5", "6");
    main().onlinecounterTimer();
    // One request from the first pass and one from the refresh while minimised.
    EXPECT_EQ(server.hits(AccessPath), 2);
    EXPECT_EQ(server.hits(OnlinePath), 2);
    EXPECT_EQ(view("WebBrowser5")->refreshes, 1);
    EXPECT_EQ(access()->text(), "5");
    EXPECT_EQ(online()->text(), "6");

    main().restoreClient();
    EXPECT_FALSE(services_.webViews.dormant);
}

TEST_F(CountersTest, FileDeletedBetweenRefreshesChangesNothingVisible) {
    serve("9", "8");
    firstPass();
    // The label must not depend on the file between refreshes, and the next download must create
    // it anew.
    QFile::remove(appFile("statistic.inf"));
    EXPECT_EQ(access()->text(), "9");
    serve("10", "8");
    main().onlinecounterTimer();
    EXPECT_EQ(access()->text(), "10");
    EXPECT_EQ(readAppFile("statistic.inf"), "10");
}

// A refresh that falls due while another download waits in its event loop is
// skipped, not overlapped.
TEST_F(CountersTest, RefreshDuringAnotherDownloadIsSkipped) {
    serve("1", "2");
    server.serveBytes("/slow", "body");
    // Holds the answer back before its first body byte, so fetch stays in its event loop until
    // resumeStalled.
    server.stallAfter("/slow", 0);
    // Stays -1 if the timer below never ran, which keeps that apart from 0, a refresh that ran and
    // asked for nothing.
    int accessHitsDuring = -1;
    // Fires inside the fetch below. The resume must come from here too, since the fetch cannot end
    // while its answer is held.
    QTimer::singleShot(100, [&] {
        main().onlinecounterTimer();
        accessHitsDuring = server.hits(AccessPath);
        server.resumeStalled();
    });
    QTemporaryDir target;
    EXPECT_TRUE(UrlDownloader().fetch(QUrl(server.url("/slow")), target.filePath("slow")));
    EXPECT_EQ(accessHitsDuring, 0);
    EXPECT_EQ(access()->text(), "N/A");

    // Skipping must not block later refreshes: once the other download is over, the next one
    // works.
    main().onlinecounterTimer();
    EXPECT_EQ(access()->text(), "1");
}

// The client ends while a refresh waits for the access counter: by its main window's
// close or by a quit of the application from elsewhere. The download in progress is a
// failure, and no counter file comes back, not even when the answer arrives after all.
struct EndCase {
    const char *name;
    // Runs while the download still waits, so it is called from inside the refresh's event loop.
    std::function<void(TForm1 &)> end;
};

class EndDuringRefreshTest : public CountersTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndDuringRefreshTest, DownloadFailsAndWritesNoFile) {
    serve("4711", "3");
    server.stallAfter(AccessPath, 0);
    // Queued, not called: the refresh returns only when its download ends, and with the answer
    // held the lines below would not be reached.
    QTimer::singleShot(0, [this] { main().onlinecounterTimer(); });
    once([this] { return server.hits(AccessPath) > 0; },
         [this] {
             GetParam().end(main());
             // Released after the end was asked for, so that the answer comes too late and must
             // not be written.
             server.resumeStalled();
         });

    EXPECT_TRUE(runUntilTheProgramEnds());
    EXPECT_FALSE(appFileExists("statistic.inf"));
    EXPECT_FALSE(appFileExists("online.inf"));
    EXPECT_EQ(access()->text(), "N/A");
    EXPECT_EQ(online()->text(), "N/A");
    // The aborted download must also give up its busy state.
    EXPECT_FALSE(UrlDownloader::busy());
}

INSTANTIATE_TEST_SUITE_P(Ends, EndDuringRefreshTest,
                         ::testing::Values(EndCase{"MainWindowCloses",
                                                   [](TForm1 &window) {
                                                       window.close();
                                                   }},
                                           // Input waits for the download, the close button not.
                                           EndCase{"CloseButtonClicked",
                                                   [](TForm1 &window) {
                                                       // A real mouse click, unlike window.close(), has to
                                                       // pass whatever holds input back during a download.
                                                       QWidget *button =
                                                           window.control<QWidget>("Image6");
                                                       QTest::mouseClick(button, Qt::LeftButton, {},
                                                                         button->rect().center());
                                                   }},
                                           EndCase{"ApplicationQuits",
                                                   [](TForm1 &) {
                                                       QCoreApplication::quit();
                                                   }}),
                         [](const auto &test) { return std::string(test.param.name); });

// Any other click waits until the download has ended, and then takes effect.
TEST_F(CountersTest, ClickDuringARefreshWaitsForItsDownload) {
    serve("4711", "3");
    ASSERT_TRUE(showMainWindow(main()));
    server.stallAfter(AccessPath, 0);
    // Starts as true so that the test fails if the callback never runs.
    bool minimisedDuring = true;
    QTimer::singleShot(0, [this] { main().onlinecounterTimer(); });
    once([this] { return server.hits(AccessPath) > 0; },
         [&] {
             clickMain("Image4"); // minimise
             // Turns the event loop long enough for a click that was not held back to take effect.
             QTest::qWait(200);
             minimisedDuring = main().isMinimized();
             server.resumeStalled();
         });

    EXPECT_TRUE(QTest::qWaitFor([this] { return main().isMinimized(); }, 10000));
    EXPECT_FALSE(minimisedDuring) << "the click was not held back";
    EXPECT_EQ(access()->text(), "4711");
}

// Keys typed while a refresh waits arrive afterwards, in order, however far the pointer
// went meanwhile.
TEST_F(CountersTest, KeysTypedDuringARefreshArriveAfterItInOrder) {
    serve("4711", "3");
    // A window of its own, outside the main window: input is held for the whole application.
    QLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    server.stallAfter(AccessPath, 0);
    // A value that fails the check at the end if the callback never ran.
    QString textDuring = "<not typed>";
    QTimer::singleShot(0, [this] { main().onlinecounterTimer(); });
    once([this] { return server.hits(AccessPath) > 0; },
         [&] {
             // Floods the client with 2000 moves before the keys. The x position cycles from 1 to
             // 50, so consecutive moves differ; held moves must not crowd out the four keys that
             // follow.
             for (int step = 0; step < 2000; ++step)
                 QTest::mouseMove(&edit, QPoint(1 + step % 50, 5));
             QTest::keyClicks(&edit, "ab12");
             textDuring = edit.text();
             server.resumeStalled();
         });

    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.text() == "ab12"; }, 10000))
        << edit.text().toStdString();
    EXPECT_EQ(textDuring, "");
}

// An error answer to a refresh ends it at once, whatever its body does; the last values stay.
struct ErrorAnswer {
    const char *name;
    int status;
    // At 1 the body drips and keeps the connection active; at 0 it floods. Neither ends, so a
    // client that reads an error's body to its end would hang in both.
    qint64 bytesPerSecond; // of a body that never ends; 0: as fast as it goes
};

class ErrorAnswerTest : public CountersTest, public ::testing::WithParamInterface<ErrorAnswer> {};

TEST_P(ErrorAnswerTest, RefreshEndsAtOnceAndKeepsTheLastValues) {
    serve("4711", "3");
    // Puts real values and files in place first, so that the refresh has something to keep and
    // something to remove.
    firstPass();
    server.endlessAnswer(AccessPath, GetParam().status, GetParam().bytesPerSecond);
    server.endlessAnswer(OnlinePath, GetParam().status, GetParam().bytesPerSecond);

    QElapsedTimer took;
    took.start();
    main().onlinecounterTimer();
    // The limit covers both requests together, as one refresh asks for both files.
    EXPECT_LT(took.elapsed(), 5000) << "the refresh waited on an error's body";
    EXPECT_EQ(access()->text(), "4711");
    EXPECT_EQ(online()->text(), "3");
    EXPECT_FALSE(appFileExists("statistic.inf"));
    EXPECT_FALSE(appFileExists("online.inf"));
}

INSTANTIATE_TEST_SUITE_P(Hostile, ErrorAnswerTest,
                         ::testing::Values(ErrorAnswer{"NotFoundDripping", 404, 1},
                                           ErrorAnswer{"NotFoundEndless", 404, 0},
                                           ErrorAnswer{"ServerErrorDripping", 500, 1},
                                           ErrorAnswer{"ServerErrorEndless", 500, 0}),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
} // namespace vorbix::testing
