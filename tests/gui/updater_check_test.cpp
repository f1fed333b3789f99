// The updater's start-up check against a real loopback server: each outcome with its
// window, beep, Start and version line, and what it leaves in the app folder.

#include "tests/gui/updater_support.h"
#include "tests/support/test_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace vorbix::testing {
namespace {

// Each test points site.siteBase at its own loopback server, writes the files the updater will
// find in the app folder, and then calls checkTimer() directly instead of waiting for a timer. A
// ModalAnswer created before that call presses a button in the window the check opens and records
// the window's name. The tests then read the labels, the fakes for beeps and launches, the
// server's hit count and the bytes left in the app folder.
const QByteArray ListPath = "/serverstatus/update/list.inf";

// okLine goes last without a newline, so an empty one gives a list with no ok key at all. Slot 0
// names a file and slot 1 is vacant.
QByteArray listWith(const QByteArray &okLine) {
    return "[Setting]\nfile0=readme.txt\nfile1=N/A\n" + okLine;
}

struct CheckCase {
    const char *label;
    std::optional<QByteArray> updateDat; // nothing: no update.dat
    std::optional<QByteArray> list;      // nothing: the site answers 404
    std::optional<QByteArray> versionInf;
    QString window; // objectName of the window shown, empty for none
    bool beeps;
    bool startEnabled; // after Timer2's tick, when it was started
    QString version;   // Label5 afterwards
};

class UpdaterCheck : public UpdaterFixture, public ::testing::WithParamInterface<CheckCase> {
protected:
    // A member, so every case gets a new server whose hit count starts at zero; the exact counts
    // below rely on that.
    test::TestHttpServer server;
};

TEST_P(UpdaterCheck, OutcomeWindowAndState) {
    const CheckCase &c = GetParam();
    // Writing nothing keeps "no file" distinct from "empty file" for the updater, though the
    // read-back at the end sees both as empty bytes.
    if (c.updateDat)
        writeAppFile("update.dat", *c.updateDat);
    if (c.versionInf)
        writeAppFile("version.inf", *c.versionInf);
    if (c.list)
        server.serveBytes(ListPath, *c.list);
    site.siteBase = server.baseUrl();

    // Filled in only for cases that expect a window, and before checkTimer(), because the answer
    // has to be waiting when the window opens.
    std::optional<ModalAnswer> answer;
    if (!c.window.isEmpty())
        answer.emplace(QStringLiteral("Button1")); // "EXIT"
    int ended = 0;
    QObject::connect(&updater(), &TForm1::ended, [&] { ++ended; });
    updater().checkTimer();

    // Comparing the whole list also fails a case in which a second window followed the expected
    // one.
    EXPECT_EQ(answer ? answer->answered : QStringList(),
              c.window.isEmpty() ? QStringList() : QStringList{c.window});
    EXPECT_EQ(beeper.beeps, c.beeps ? 1 : 0);
    EXPECT_EQ(ended, c.window.isEmpty() ? 0 : 1) << "EXIT ends the updater";
    EXPECT_EQ(control<QLabel>("Label5")->text(), c.version);

    // The tick is called by hand so that the test need not wait for the interval. If the check did
    // not start the timer, Button1 is judged as the check left it.
    auto *timer2 = control<QTimer>("Timer2");
    if (timer2->isActive())
        updater().Timer2Timer();
    EXPECT_EQ(control<QPushButton>("Button1")->isEnabled(), c.startEnabled);

    // The match is exact: ready=TRUE or a missing update.dat gives false, so the test expects no
    // request and no list.inf.
    const bool pending = c.updateDat == QByteArray("[Setting]\nready=true\n");
    EXPECT_EQ(server.hits(ListPath), pending ? 1 : 0) << "the network only for a pending update";
    // The list is saved exactly as served, even when its content leads to TForm3, as the HTML page
    // does.
    EXPECT_EQ(readAppFile("list.inf"), pending ? c.list.value_or(QByteArray()) : QByteArray());
    EXPECT_EQ(readAppFile("update.dat"), c.updateDat.value_or(QByteArray())) << "only read";
    EXPECT_TRUE(launcher.launches.empty());
}

// Must stay byte for byte equal to the literal in the test above; if only one changes, cases using
// it would expect no request.
const QByteArray Pending = "[Setting]\nready=true\n";
const QByteArray Manifest = "[Setting]\nver=1.8.4\n";

// Both keys are case-sensitive. Only ready=true goes on to fetch the list, while ok=false or a
// missing ok opens TForm3, and ok=False or ok=yes passes. Label5 tells two results apart: "N/A"
// stays when a window ended the check, "n/a" means it passed without a version.inf. The labels
// become test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterCheck,
    ::testing::Values(
        CheckCase{"no_update_dat", std::nullopt, listWith("ok=true"), Manifest, "TForm5", true,
                  false, "N/A"},
        CheckCase{"ready_in_capitals", "[Setting]\nready=TRUE\n", listWith("ok=true"), Manifest,
                  "TForm5", true, false, "N/A"},
        CheckCase{"ready_false", "[Setting]\nready=false\n", listWith("ok=true"), Manifest,
                  "TForm5", true, false, "N/A"},
        CheckCase{"list_unreachable", Pending, std::nullopt, Manifest, "TForm6", false, false,
                  "N/A"},
        CheckCase{"list_without_ok", Pending, listWith(""), Manifest, "TForm3", true, true, "N/A"},
        CheckCase{"ok_false", Pending, listWith("ok=false"), Manifest, "TForm3", true, true, "N/A"},
        CheckCase{"list_not_ini", Pending, "<html>Not here</html>", Manifest, "TForm3", true, true,
                  "N/A"},
        CheckCase{"ok_capital_false", Pending, listWith("ok=False"), Manifest, "", false, true,
                  "1.8.4"},
        CheckCase{"all_slots_vacant", Pending, "[Setting]\nok=yes\n", Manifest, "", false, true,
                  "1.8.4"},
        CheckCase{"version_inf_missing", Pending, listWith("ok=true"), std::nullopt, "", false,
                  true, "n/a"},
        CheckCase{"version_as_plain_text", Pending, listWith("ok=true"),
                  "[Setting]\nver=<b>2.0</b>\n", "", false, true, "<b>2.0</b>"}),
    [](const ::testing::TestParamInfo<CheckCase> &tested) { return tested.param.label; });

// "RESTART" ends this updater and starts a new one from the app folder.
TEST_F(UpdaterFixture, RestartStartsANewUpdater) {
    test::TestHttpServer server;
    server.serveBytes(ListPath, listWith("ok=false"));
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", Pending);
    int ended = 0;
    QObject::connect(&updater(), &TForm1::ended, [&] { ++ended; });
    // Button2 is the restart choice in TForm3; Button1 would be EXIT, which launches nothing.
    ModalAnswer restart(QStringLiteral("Button2"));
    updater().checkTimer();

    EXPECT_EQ(restart.answered, QStringList{"TForm3"});
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0], (Launch{appFile("vorbix_update"), QString()}));
}

// A program that cannot start is told before this updater ends.
TEST_F(UpdaterFixture, RestartThatCannotStartSaysWhyThenEnds) {
    launcher.outcome = LaunchOutcome::NotExecutable;
    int ended = 0;
    QObject::connect(&updater(), &TForm1::ended, [&] { ++ended; });
    ModalAnswer ok(QStringLiteral("Button1"));
    // Called directly, so this test needs no server or update files. The attempted launch is still
    // recorded although its outcome is a failure.
    updater().restartUpdater();

    EXPECT_EQ(ok.answered, QStringList{"LaunchFailure"});
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(launcher.launches.size(), 1u);
}

// A list fetched again replaces the earlier copy; a failed fetch keeps it.
TEST_F(UpdaterFixture, ListReplacesAnEarlierCopyOnlyWhenFetched) {
    test::TestHttpServer server;
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", Pending);
    writeAppFile("list.inf", "[Setting]\nfile0=old.txt\nok=true\n");
    server.serveBytes(ListPath, listWith("ok=true"));
    updater().checkTimer();
    // Comparing all the bytes shows that nothing of the old list, such as file0=old.txt, was
    // merged in.
    EXPECT_EQ(readAppFile("list.inf"), listWith("ok=true"));
}

TEST_F(UpdaterFixture, FailedListFetchKeepsTheEarlierCopy) {
    test::TestHttpServer server;
    server.failWith(ListPath, 500);
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", Pending);
    // This earlier copy says ok=true, so TForm6 also shows that the check does not fall back on it
    // when the fetch fails.
    writeAppFile("list.inf", "[Setting]\nfile0=old.txt\nok=true\n");
    ModalAnswer exit(QStringLiteral("Button1"));
    updater().checkTimer();
    EXPECT_EQ(exit.answered, QStringList{"TForm6"});
    EXPECT_EQ(readAppFile("list.inf"), "[Setting]\nfile0=old.txt\nok=true\n");
}

// An error answer to the list ends the check at once, whatever its body does: the
// connection error window, and the earlier list kept.
struct ErrorAnswer {
    const char *name;
    int status;
    qint64 bytesPerSecond; // of a body that never ends; 0: as fast as it goes
};

class ListErrorAnswer : public UpdaterFixture, public ::testing::WithParamInterface<ErrorAnswer> {};

TEST_P(ListErrorAnswer, EndsTheCheckAtOnce) {
    test::TestHttpServer server;
    // The body has no end, so a check that read it through before looking at the status would not
    // finish by itself.
    server.endlessAnswer(ListPath, GetParam().status, GetParam().bytesPerSecond);
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", Pending);
    writeAppFile("list.inf", "[Setting]\nfile0=old.txt\nok=true\n");
    ModalAnswer exit(QStringLiteral("Button1"));

    QElapsedTimer took;
    took.start();
    updater().checkTimer();
    EXPECT_LT(took.elapsed(), 5000) << "the check waited on an error's body";
    EXPECT_EQ(exit.answered, QStringList{"TForm6"});
    EXPECT_EQ(readAppFile("list.inf"), "[Setting]\nfile0=old.txt\nok=true\n");
}

// At 1 byte per second the connection is never idle for long, so an inactivity timeout above a
// second would not end it; at 0 the data pours in without a pause.
INSTANTIATE_TEST_SUITE_P(Hostile, ListErrorAnswer,
                         ::testing::Values(ErrorAnswer{"NotFoundDripping", 404, 1},
                                           ErrorAnswer{"NotFoundEndless", 404, 0},
                                           ErrorAnswer{"ServerErrorDripping", 500, 1},
                                           ErrorAnswer{"ServerErrorEndless", 500, 0}),
                         [](const auto &test) { return std::string(test.param.name); });

// Exit is obeyed while the check waits for a list that does not come: the updater ends
// (its end quits the application, as the program wires it), and the download with it.
TEST_F(UpdaterFixture, ExitEndsTheUpdaterWhileTheListDoesNotCome) {
    test::TestHttpServer server;
    server.serveBytes(ListPath, listWith("ok=true"));
    // Stalls before the first byte of the body, so the request is counted but no list content
    // arrives.
    server.stallAfter(ListPath, 0);
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", Pending);
    // Queued, so quit() runs from the event loop and not inside the emission of ended.
    QObject::connect(&updater(), &TForm1::ended, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    updater().show();

    // Polls every 5 ms and clicks only once the server has seen the request, so the click lands
    // while the check is waiting. This works only if checkTimer() keeps processing events.
    QTimer clickExit;
    QObject::connect(&clickExit, &QTimer::timeout, [&] {
        if (server.hits(ListPath) == 0)
            return;
        // Stopped before the click so that a later timeout cannot press Exit twice.
        clickExit.stop();
        auto *exit = control<QPushButton>("Button2");
        QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
    });
    clickExit.start(5);
    bool checked = false;
    // Posted so that the check runs inside exec(); quit() has no effect on a loop that has not
    // started.
    QTimer::singleShot(0, [&] {
        updater().checkTimer();
        checked = true;
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Turns a hang into a failure: after 10 seconds exec() returns 1 instead of the 0 that quit()
    // gives.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);

    EXPECT_EQ(QApplication::exec(), 0) << "Exit waited for the list";
    // Shows that checkTimer() itself returned, and not just that the application loop ended.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(updater().isVisible());
    EXPECT_FALSE(appFileExists("list.inf"));
    // Resumed only after the checks, so that a late list cannot be what let the updater finish.
    server.resumeStalled();
}

} // namespace
} // namespace vorbix::testing
