// How late the event loop turns while a Wine floods its standard error: a thread posts
// a call to the event loop every millisecond and each call notes how long it waited,
// with nothing started, with a Wine that writes 1 GB to its standard error while ours
// goes to /dev/null, and while ours is a pipe that nobody reads. Then what a flood
// costs: the client's CPU time (all its threads) while a Wine writes to its standard
// error as fast as it can for 10 s (cat of /dev/zero), and how much Wine wrote. The
// Wine is a script that stands in for one; it only floods.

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
#include <sys/resource.h>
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

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The client's CPU share while the Wine floods for FloodSeconds, our standard error
// a file: the line that counts what was dropped tells how much Wine wrote.
void measureCost(const QString &wine, const QString &game, const QString &standardError) {
    // The earlier flood's last words come after its end.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const int file = ::open(QFile::encodeName(standardError).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, STDERR_FILENO);
    ::close(file);
    const Clock::time_point start = Clock::now();
    const double cpuBefore = cpuSeconds();
    QEventLoop loop;
    vorbix::ProcessLauncher launcher([wine] { return wine; });
    launcher.LaunchExecutable(game, QString());
    QFile written(standardError);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        written.open(QIODevice::ReadOnly);
        if (written.readAll().contains("were dropped\n"))
            loop.quit();
        written.close();
    });
    poll.start(200);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    written.open(QIODevice::ReadOnly);
    const QByteArray output = written.readAll();
    const qsizetype line = output.lastIndexOf("Vorbix: ");
    const double droppedMegabytes =
        line < 0 ? 0
                 : output.mid(line + 8, output.indexOf(' ', line + 8) - line - 8).toDouble() / 1e6;
    std::printf("  Wine flooding for 10 s, our standard error a file: client CPU %.2f s in %.1f s "
                "(%.1f %%), %.1f MB passed on, %.0f MB dropped\n",
                cpu, wall, 100 * cpu / wall, double(line < 0 ? output.size() : line) / 1e6,
                droppedMegabytes);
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
    // Before the pipe nobody reads: our thread that passes Wine's output on stays
    // blocked on that pipe.
    const QString flooding = home.filePath("flooding-wine");
    QFile endless(flooding);
    endless.open(QIODevice::WriteOnly);
    endless.write("#!/bin/sh\nexec timeout 10 cat /dev/zero >&2\n");
    endless.close();
    endless.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    measureCost(flooding, game, home.filePath("stderr.txt"));
    int unread[2];
    if (pipe2(unread, O_CLOEXEC) != 0)
        return 1;
    dup2(unread[1], STDERR_FILENO);
    report("Wine flooding, our standard error a pipe nobody reads", probe(wine, game), true);
    return 0;
}
