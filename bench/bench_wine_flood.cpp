// How late the event loop turns while a Wine floods its standard error: a thread posts
// a call to the event loop every millisecond and each call notes how long it waited,
// with nothing started, with a Wine that writes 1 GB to its standard error while ours
// goes to /dev/null, and while ours is a pipe that nobody reads. The Wine is a script
// that stands in for one; it only floods.

#include "common/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double FloodMegabytes = 1000;

// Each element: microseconds that a posted call waited for the event loop.
using Delays = std::vector<double>;

// Posts a call every millisecond while it lives.
class Prober {
public:
    explicit Prober(QObject *receiver, Delays &delays)
        : thread_([this, receiver, &delays] {
            while (!stop_) {
                const Clock::time_point posted = Clock::now();
                QMetaObject::invokeMethod(receiver, [posted, &delays] {
                    delays.push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }) {}
    ~Prober() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the event loop until the Wine has ended (or for a second without one), probing.
// Returns the delays and the milliseconds it took.
std::pair<Delays, double> probe(const QString &wine, const QString &game) {
    QObject receiver;
    Delays delays;
    QEventLoop loop;
    const Clock::time_point start = Clock::now();
    {
        const Prober prober(&receiver, delays);
        if (wine.isEmpty()) {
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        } else {
            vorbix::ProcessLauncher launcher([wine] { return wine; });
            launcher.LaunchExecutable(game, QString(),
                                      [&loop](const vorbix::EarlyEnd &) { loop.quit(); });
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        }
        loop.exec();
    }
    QCoreApplication::processEvents();
    return {delays, std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
}

void report(const char *label, std::pair<Delays, double> measured, bool flood) {
    if (measured.first.empty()) {
        std::printf("  %s: no call came through\n", label);
        return;
    }
    Delays &delays = measured.first;
    std::sort(delays.begin(), delays.end());
    std::printf("  %s: event loop delay median %.0f us, 99th %.0f us, worst %.0f us (%zu calls)",
                label, delays[delays.size() / 2], delays[delays.size() * 99 / 100], delays.back(),
                delays.size());
    if (flood)
        std::printf(", %.0f MB drained in %.0f ms", FloodMegabytes, measured.second);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString wine = home.filePath("wine");
    const QString game = home.filePath("game.exe");
    QFile script(wine);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexec head -c " + QByteArray::number(qint64(FloodMegabytes * 1e6)) +
                 " /dev/zero >&2\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QFile exe(game);
    exe.open(QIODevice::WriteOnly);
    exe.write("MZ");
    exe.close();

    report("idle", probe(QString(), QString()), false);
    // Our standard error is never put back: what it holds back when nobody reads it
    // would come out later. The figures go to standard output.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDERR_FILENO);
    report("Wine flooding, our standard error /dev/null", probe(wine, game), true);
    int unread[2];
    if (pipe2(unread, O_CLOEXEC) != 0)
        return 1;
    dup2(unread[1], STDERR_FILENO);
    report("Wine flooding, our standard error a pipe nobody reads", probe(wine, game), true);
    return 0;
}
