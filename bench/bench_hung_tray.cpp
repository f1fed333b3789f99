// The client's start-up on a desktop whose StatusNotifier watcher hangs (its process
// stopped while it holds its name on a session bus of our own), beside the same start-up
// with no watcher on that bus: the time from the process start until the main window
// shows, median of several starts, against the demo site under an X server (the
// caller's DISPLAY, or Xvfb of our own). Qt asks the watcher for 25 s when it makes a
// tray icon; the client must not wait for that.

#include "bench/app_folder.h"
#include "bench/client_bench.h"
#include "tests/support/session_bus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

using namespace vorbix::client_bench;

constexpr int StartRounds = 5;

// The desktop's watcher, stopped once it holds its name: nothing answers the client.
class HungWatcher {
public:
    HungWatcher() {
        watcher_.start(VORBIX_DESKTOP_SERVICES, {"watcher"});
        if (!watcher_.waitForReadyRead(10000) || watcher_.readLine() != "ready\n")
            fail("the stand-in watcher did not start");
        kill(pid_t(watcher_.processId()), SIGSTOP);
    }
    ~HungWatcher() {
        kill(pid_t(watcher_.processId()), SIGCONT);
        stop(watcher_);
    }

private:
    QProcess watcher_;
};

void measureStarts(const AppFolder &app, const char *what) {
    std::vector<double> shown;
    for (int round = 0; round < StartRounds; ++round) {
        Client client(app.vorbix());
        if (const auto moment = client.waitFor("main-window-shown"))
            shown.push_back(double(*moment));
        else
            std::printf("  a start did not reach the main window within 30 s\n");
    }
    if (shown.empty())
        fail(QStringLiteral("no start reached the main window ") + what);
    printMedian(what, shown, "");
}

int measure() {
    QTemporaryDir work;
    DemoSite site(work.filePath("www"));
    const AppFolder app = prepareApp(work, site.base());
    const Display display(false);
    const vorbix::testing::SessionBus bus;
    if (!bus.running())
        fail("dbus-daemon did not start");
    std::printf("bench_hung_tray: Vorbix against the demo site at %s\n", qPrintable(site.base()));
    measureStarts(app, "main window shown, no watcher:     ");
    const HungWatcher watcher;
    measureStarts(app, "main window shown, watcher stopped:");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    return runBenchmark(argc, argv, "bench_hung_tray",
                        [](const QStringList &) { return measure(); });
}
