#pragma once

// What the client benchmarks share: ending with a reason, medians, an X server of their
// own, the demo site on loopback, and a started client whose traced moments are read.
// The includer defines VORBIX_DEMO_SITE, the build's demo site.

#include "tests/support/test_http_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorbix::client_bench {

// Thrown, so that the X server, the site and the clients started here are stopped.
[[noreturn]] inline void fail(const QString &why) {
    throw std::runtime_error(why.toStdString());
}

inline qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void printMedian(const char *what, const std::vector<double> &values, const char *more) {
    std::printf("  %s median %.0f ms (min %.0f, max %.0f%s)\n", what, median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), more);
}

inline void copyTree(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail("cannot write " + path);
}

inline void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

inline QString xprop(const QStringList &arguments) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// The X server of one pass: the caller's, or an Xvfb of our own, with openbox on it
// when asked for.
class Display {
public:
    explicit Display(bool windowManager) {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        for (int number = 90; number < 110; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            const QString name = QStringLiteral(":%1").arg(number);
            // A desktop always has clients on its X server; a bare Xvfb resets itself
            // whenever its last client leaves, and the next program to start would wait
            // for that.
            xvfb_.start("Xvfb",
                        {name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
            QElapsedTimer clock;
            clock.start();
            while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
                   clock.elapsed() < 10000)
                QThread::msleep(20);
            qputenv("DISPLAY", name.toUtf8());
            if (windowManager) {
                windowManager_.start("openbox", {});
                QThread::msleep(2000);
            }
            return;
        }
        fail("no free display for Xvfb");
    }
    ~Display() {
        stop(windowManager_);
        if (xvfb_.state() != QProcess::NotRunning) {
            stop(xvfb_);
            qunsetenv("DISPLAY");
        }
    }
    static bool callers() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
    // Whether a window manager runs on the display, the caller's or ours: the root
    // window names its check window, which names itself while it lives.
    static bool hasWindowManager() {
        const QString id =
            xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).section("window id # ", 1).trimmed();
        return !id.isEmpty() &&
               xprop({"-id", id, "_NET_SUPPORTING_WM_CHECK"}).contains("window id # " + id);
    }

private:
    QProcess xvfb_;
    QProcess windowManager_;
};

// The demo site over a copy of its folder, on a free loopback port, counting the
// requests by path.
class DemoSite {
public:
    explicit DemoSite(const QString &root) {
        // The release on offer is this build's: no new version window in the way.
        copyTree(QStringLiteral(VORBIX_DEMO_SITE), root);
        server_.serveFolder(root);
    }
    QString base() const { return server_.baseUrl(); }
    int hits(const char *path) const { return server_.hits(path); }

private:
    vorbix::test::TestHttpServer server_;
};

// One running program, started now, that reports its moments on standard output
// ("vorbix-trace <event> <ms since the epoch>") as Vorbix does with VORBIX_TRACE set.
class Client {
public:
    explicit Client(const QString &program, const QStringList &arguments = {},
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
        environment.insert("VORBIX_TRACE", "1");
        environment.remove("QT_QPA_PLATFORM");
        process_.setProcessEnvironment(environment);
        process_.setReadChannel(QProcess::StandardOutput);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(QProcess::nullDevice());
        started_ = now();
        process_.start(program, arguments);
        if (!process_.waitForStarted())
            fail(program + " did not start");
    }
    ~Client() {
        process_.kill();
        process_.waitForFinished();
    }

    // Milliseconds from the start until the traced event, if it has been reported.
    std::optional<qint64> traced(const QByteArray &event) {
        while (process_.canReadLine()) {
            const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
            if (words.size() == 3 && words[0] == "vorbix-trace")
                moments_[words[1]] = words[2].toLongLong();
        }
        const auto found = moments_.find(event);
        if (found == moments_.end())
            return std::nullopt;
        return found->second - started_;
    }
    // As traced(), waiting up to 30 s for the event.
    std::optional<qint64> waitFor(const QByteArray &event) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (const auto moment = traced(event))
                return moment;
            process_.waitForReadyRead(50);
        }
        return std::nullopt;
    }
    std::optional<qint64> moment(const QByteArray &event) {
        if (!waitFor(event))
            return std::nullopt;
        return moments_[event];
    }
    void forget(const QByteArray &event) { moments_.erase(event); }
    qint64 pid() const { return process_.processId(); }
    qint64 started() const { return started_; }

private:
    QProcess process_;
    qint64 started_ = 0;
    std::map<QByteArray, qint64> moments_;
};

// A benchmark's main: measure under an application object; a failure says why on standard
// error, named for the benchmark, and ends it with 1.
inline int runBenchmark(int argc, char **argv, const char *name,
                        const std::function<int(const QStringList &arguments)> &measure) {
    QCoreApplication app(argc, argv);
    try {
        return measure(app.arguments());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

} // namespace vorbix::client_bench
