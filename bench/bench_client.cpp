// The client as a player meets it, against the demo site on loopback under an X
// server (the caller's DISPLAY as it is, or Xvfb of our own: once bare and once with
// the openbox window manager, since minimising needs one):
//  - time from process start until the start-up window shows, and until the main
//    window shows (the start-up chain done), median of several starts;
//  - total PSS of Vorbix and its web engine processes 10 s after start;
//  - minimised after a join: total PSS 60 s after the minimise, the counter and
//    statistics requests the site saw meanwhile, and, with a window manager, the
//    time from a restore until the status page is on screen again as it was left;
//  - without a window manager, time from a click on a join button until the started
//    program has run;
//  - total PSS 10 s after start when the status page calls window.open('') 1000 times.
// XQF (Debian's server browser without web views), where installed, is measured
// alike for scale: its first window and its PSS 10 s after start.
// Vorbix reports its moments on standard output when VORBIX_TRACE is set.

#include "bench/app_folder.h"
#include "bench/client_bench.h"
#include "common/version.h"
#include "tests/support/process_tree.h"
#include "tests/support/recorder_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace vorbix::client_bench;

constexpr int StartRounds = 7;
constexpr int JoinRounds = 15;
constexpr int MemorySettleMs = 10000;
constexpr int MinimisedMs = 60000;
const QString MainTitle =
    QStringLiteral("Tarnhold Game Client - ") + QLatin1String(vorbix::ClientVersion);
const QString Xqf = QStringLiteral("/usr/games/xqf");

// PSS of the process and all its descendants, in kB, from smaps_rollup.
qint64 totalPssKb(qint64 root, int *processes) {
    using namespace vorbix::testing;
    const ProcessParents parents = processParents();
    qint64 total = 0;
    *processes = 0;
    for (const auto &[pid, parent] : parents) {
        if (generationBelow(parents, pid, root) < 0)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').front().toLongLong();
        ++*processes;
    }
    return total;
}

void printPss(const char *what, qint64 pid, const char *target) {
    int processes = 0;
    const qint64 pss = totalPssKb(pid, &processes);
    std::printf("  %s %.1f MB in %d processes%s\n", what, pss / 1024.0, processes, target);
}

void sleepUntil(qint64 moment) {
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, moment - now())));
}

void xdotool(const QStringList &args) {
    QProcess::execute("xdotool", args);
}

QString xdotoolFirst(const QStringList &args) {
    QProcess search;
    search.start("xdotool", args);
    search.waitForFinished();
    return QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

// The X window of the visible window with this title; waits up to 10 s for it.
QString windowId(const QString &title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QString id = xdotoolFirst({"search", "--onlyvisible", "--name", "^" + title + "$"});
        if (!id.isEmpty())
            return id;
        QThread::msleep(50);
    }
    fail("no window " + title);
}

void measureStarts(const AppFolder &app) {
    std::vector<double> startupShown, mainShown;
    for (int round = 0; round < StartRounds; ++round) {
        Client client(app.vorbix());
        const auto startup = client.waitFor("startup-window-shown");
        const auto shown = client.waitFor("main-window-shown");
        if (!startup || !shown) {
            // Told, not hidden: the medians are of the starts that got there.
            std::printf("  a start did not reach the %s window within 30 s\n",
                        startup ? "main" : "start-up");
            continue;
        }
        startupShown.push_back(double(*startup));
        mainShown.push_back(double(*shown));
    }
    if (startupShown.empty())
        fail("no start reached the main window");
    printMedian("start-up window shown:", startupShown, "; target 150");
    printMedian("main window shown:    ", mainShown, "; target 800");

    Client client(app.vorbix());
    if (!client.waitFor("main-window-shown"))
        fail("the measured start did not reach the main window");
    sleepUntil(client.started() + MemorySettleMs);
    printPss("total PSS after 10 s: ", client.pid(), " (target 180)");
}

// A status page that opens windows that never go anywhere, as many as it likes: the
// client's footprint 10 s after its start, as measured without them.
void measureWindowFlood(const QTemporaryDir &work) {
    DemoSite site(work.filePath("flood-www"));
    writeFile(work.filePath("flood-www/serverstatus/index.php"),
              "<html><body>flood<script>for (let i = 0; i < 1000; ++i) window.open('');"
              "</script></body></html>");
    const AppFolder app = prepareApp(work, site.base(), QStringLiteral("flood-app"));
    Client client(app.vorbix());
    if (!client.waitFor("main-window-shown"))
        fail("the window flood run did not reach the main window");
    sleepUntil(client.started() + MemorySettleMs);
    printPss("1000 window.open(''), PSS after 10 s:", client.pid(), "");
}

QProcessEnvironment withHome(const QString &home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    return environment;
}

// XQF's first window, from its start until a window of its process is on screen.
void measureXqf(const QTemporaryDir &work) {
    if (!QFileInfo(Xqf).isExecutable()) {
        std::printf("  (XQF is not installed: Debian package xqf)\n");
        return;
    }
    const QString home = work.filePath("xqf-home");
    QDir().mkpath(home);
    std::vector<double> shown;
    // The first start writes XQF's settings; it is not counted.
    for (int round = 0; round <= StartRounds; ++round) {
        Client xqf(Xqf, {}, withHome(home));
        QElapsedTimer clock;
        clock.start();
        while (xdotoolFirst({"search", "--onlyvisible", "--pid", QString::number(xqf.pid())})
                   .isEmpty()) {
            if (clock.elapsed() > 20000)
                fail("XQF showed no window");
            QThread::msleep(5);
        }
        if (round > 0)
            shown.push_back(double(now() - xqf.started()));
        if (round == StartRounds) {
            sleepUntil(xqf.started() + MemorySettleMs);
            printPss("XQF PSS after 10 s:   ", xqf.pid(), "");
        }
    }
    printMedian("XQF first window:     ", shown, "");
}

// The statistics requests that the client makes by itself.
const char *const StatisticsPaths[] = {"/serverstatus/statistic/pocet.inc",
                                       "/serverstatus/statistic/online/online.inc",
                                       "/serverstatus/statistic/online/"};

// The pixels of the main window's status page (at 305, 180, 369 x 418) as X has them.
QByteArray statusPagePixels(const QString &window) {
    QProcess grab;
    grab.start("import", {"-window", window, "-crop", "369x418+305+180", "+repage", "rgb:-"});
    grab.waitForFinished(5000);
    return grab.readAllStandardOutput();
}

// The status page once it has settled: two looks 300 ms apart agree (a window that
// moved off it leaves parts to be drawn again).
QByteArray settledStatusPage(const QString &window) {
    QByteArray previous;
    QByteArray current = statusPagePixels(window);
    for (int look = 0; look < 30 && current != previous; ++look) {
        QThread::msleep(300);
        previous = std::exchange(current, statusPagePixels(window));
    }
    return current;
}

// A join minimises the client 1.8 s later; 60 s after that its footprint is taken,
// and the statistics requests of that minute counted. With a window manager the
// client is then restored, timed until its status page is on screen again as it was
// before the join, and the status page's requests of the restore counted.
void measureMinimised(const AppFolder &app, const DemoSite &site, bool windowManager) {
    Client client(app.vorbix());
    if (!client.waitFor("main-window-shown"))
        fail("the minimise run did not reach the main window");
    const QString window = windowId(MainTitle);
    xdotool({"windowmove", windowId("Tarnhold - Novinky / News"), "900", "700"});
    // Above the news window, which may still cover a corner of the status page.
    if (windowManager)
        xdotool({"windowactivate", "--sync", window});
    const QByteArray statusPage = settledStatusPage(window);
    xdotool({"mousemove", "--window", window, "133", "122", "click", "1"});
    if (!client.waitFor("join-click"))
        fail("the join click reached no join");
    const qint64 minimised = now() + 1800;
    std::map<const char *, int> before;
    sleepUntil(minimised);
    for (const char *path : StatisticsPaths)
        before[path] = site.hits(path);
    sleepUntil(minimised + MinimisedMs);
    printPss("minimised, PSS at 60 s:", client.pid(), " (target 80)");
    std::printf("  requests while minimised (60 s):");
    for (const char *path : StatisticsPaths)
        std::printf(" %s %d;", path, site.hits(path) - before[path]);
    std::printf("\n");
    if (!windowManager)
        return;

    const int statusLoads = site.hits("/serverstatus/index.php");
    const qint64 restore = now();
    xdotool({"windowactivate", window});
    QElapsedTimer clock;
    clock.start();
    while (statusPagePixels(window) != statusPage && clock.elapsed() < 10000)
        QThread::msleep(5);
    const qint64 shown = now() - restore;
    if (clock.elapsed() >= 10000)
        fail("the restore did not show the status page as it was");
    QThread::msleep(1000);
    std::printf("  restore to status page shown as left: %lld ms (target 1000); status page "
                "requests: %d\n",
                static_cast<long long>(shown), site.hits("/serverstatus/index.php") - statusLoads);
}

void measureJoins(const AppFolder &app, const vorbix::testing::RecorderLog &log) {
    Client joiner(app.vorbix());
    if (!joiner.waitFor("main-window-shown"))
        fail("the join run did not reach the main window");
    const QString window = windowId(MainTitle);
    // The news window opens over the list: move it out of the way.
    xdotool({"windowmove", windowId("Tarnhold - Novinky / News"), "900", "700"});
    QThread::msleep(300);

    // Records of earlier runs' joins come first.
    const std::size_t earlier = log.records().size();
    std::vector<double> joins;
    for (int round = 0; round < JoinRounds; ++round) {
        joiner.forget("join-click");
        // The first click hits the button, later ones its highlight under the
        // pointer, which joins during the lock-out too; left of the "JOINING..."
        // panel, which covers the button's middle.
        xdotool({"mousemove", "--window", window, "133", "122", "click", "1"});
        const auto click = joiner.moment("join-click");
        const std::size_t expected = earlier + std::size_t(round + 1);
        const auto records = log.waitFor(expected);
        if (!click)
            fail("a click on the join button reached no join");
        if (records.size() != expected)
            fail("a join started nothing");
        const qint64 ran = QFileInfo(log.path()).lastModified().toMSecsSinceEpoch();
        joins.push_back(double(ran - *click));
        QThread::msleep(200);
    }
    printMedian("click to started game:", joins, "; target 50");

    // For scale: the same program started by this small process, measured alike.
    std::vector<double> baseline;
    for (int round = 0; round < JoinRounds; ++round) {
        const qint64 start = now();
        QProcess::startDetached(app.games + "hl", {"-game", "cstrike"}, app.games);
        const std::size_t expected = earlier + std::size_t(JoinRounds + round + 1);
        if (log.waitFor(expected).size() != expected)
            fail("the recorder did not run");
        baseline.push_back(
            double(QFileInfo(log.path()).lastModified().toMSecsSinceEpoch() - start));
    }
    std::printf("  (the recorder started from a small process: median %.0f ms)\n",
                median(baseline));
}

} // namespace

int measure();

int main(int argc, char **argv) {
    return runBenchmark(argc, argv, "bench_client", [](const QStringList &) { return measure(); });
}

int measure() {
    QTemporaryDir work;
    DemoSite site(work.filePath("www"));
    const AppFolder app = prepareApp(work, site.base());
    std::printf("bench_client: Vorbix against the demo site at %s\n", qPrintable(site.base()));
    // The recorder, the game of every join, finds its log through Vorbix's environment:
    // without it the recorder ends with a failure, and the client, told so, would not
    // stay minimised.
    const vorbix::testing::RecorderLog log(work.filePath("recorder.log"));
    log.exportToEnvironment();

    // The caller's display is measured as it is, with a window manager or without.
    const bool ownDisplays = !Display::callers();
    for (const bool ownWindowManager : {false, true}) {
        if (ownWindowManager && !ownDisplays)
            break;
        Display display(ownWindowManager);
        const bool windowManager = Display::hasWindowManager();
        std::printf(" %s %s\n", ownDisplays ? "Xvfb" : "on the caller's display",
                    windowManager ? "with a window manager" : "without a window manager");
        measureStarts(app);
        if (!ownWindowManager)
            measureWindowFlood(work);
        measureXqf(work);
        // Only a window manager minimises and restores.
        measureMinimised(app, site, windowManager);
        // Clicks reach a window that a window manager has minimised nowhere.
        if (windowManager)
            std::printf("  (click to started game: measured without a window manager)\n");
        else
            measureJoins(app, log);
    }
    return 0;
}
