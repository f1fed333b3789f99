// The client as a player meets it, against the demo site on loopback under an X
// server (the caller's DISPLAY, or an Xvfb of our own):
//  - time from process start until the start-up window shows, and until the main
//    window shows (the start-up chain done), median of several starts;
//  - total PSS of Vorbix and its web engine processes 10 s after start;
//  - time from a click on a join button until the started program has run.
// Vorbix reports its moments on standard output when VORBIX_TRACE is set.

#include "tests/support/process_tree.h"
#include "tests/support/recorder_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int StartRounds = 7;
constexpr int JoinRounds = 15;
constexpr int MemorySettleMs = 10000;

// Thrown, so that the X server, the site and Vorbix started here are stopped.
[[noreturn]] void fail(const QString &why) {
    throw std::runtime_error(why.toStdString());
}

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void copyTree(const QString &from, const QString &to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail("cannot write " + path);
}

// An X server for the run when the caller has none.
class Display {
public:
    Display() {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        for (int number = 90; number < 110; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            const QString name = QStringLiteral(":%1").arg(number);
            xvfb_.start("Xvfb", {name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            QElapsedTimer clock;
            clock.start();
            while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
                   clock.elapsed() < 10000)
                QThread::msleep(20);
            qputenv("DISPLAY", name.toUtf8());
            return;
        }
        fail("no free display for Xvfb");
    }
    ~Display() {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            xvfb_.waitForFinished(5000);
        }
    }

private:
    QProcess xvfb_;
};

// The demo site server over a copy of the site, on a free loopback port.
class DemoSite {
public:
    explicit DemoSite(const QString &root) {
        copyTree(QStringLiteral(VORBIX_SOURCE_DIR "/site/www"), root);
        // The release on offer is this one: no new version window in the way.
        writeFile(root + "/serverstatus/update/version.inf", "[Setting]\r\nver=1.8.3\r\n");
        server_.start(QStringLiteral(VORBIX_SITE_SERVER), {"--root", root});
        if (!server_.waitForStarted() || !server_.waitForReadyRead(10000))
            fail("the demo site did not start");
        const auto match = QRegularExpression("Listening on (http://\\S+)")
                               .match(QString::fromUtf8(server_.readLine()));
        if (!match.hasMatch())
            fail("the demo site did not say where it listens");
        base_ = match.captured(1);
    }
    ~DemoSite() {
        server_.kill();
        server_.waitForFinished();
    }
    const QString &base() const { return base_; }

private:
    QProcess server_;
    QString base_;
};

// One running Vorbix in its own app folder.
class Client {
public:
    explicit Client(const QString &app) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VORBIX_TRACE", "1");
        environment.remove("QT_QPA_PLATFORM");
        process_.setProcessEnvironment(environment);
        process_.setReadChannel(QProcess::StandardOutput);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(QProcess::nullDevice());
        started_ = now();
        process_.start(app + "/Vorbix", {});
        if (!process_.waitForStarted())
            fail("Vorbix did not start");
    }
    ~Client() {
        process_.kill();
        process_.waitForFinished();
    }

    // Milliseconds from the start until the traced event, or nothing within 30 s.
    std::optional<qint64> waitFor(const QByteArray &event) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            while (process_.canReadLine()) {
                const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
                if (words.size() == 3 && words[0] == "vorbix-trace")
                    moments_[words[1]] = words[2].toLongLong();
            }
            if (moments_.count(event))
                return moments_[event] - started_;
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

void xdotool(const QStringList &args) {
    QProcess::execute("xdotool", args);
}

// The X window of the visible window with this title; waits up to 10 s for it.
QString windowId(const QString &title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        search.waitForFinished();
        const QString id =
            QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
        if (!id.isEmpty())
            return id;
        QThread::msleep(50);
    }
    fail("no window " + title);
}

} // namespace

int measure();

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        return measure();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_client: %s\n", error.what());
        return 1;
    }
}

int measure() {
    Display display;
    QTemporaryDir work;
    DemoSite site(work.filePath("www"));

    const QString folder = work.filePath("app");
    const QString games = work.filePath("games/cs/");
    QDir().mkpath(folder);
    QDir().mkpath(games);
    QFile::copy(QStringLiteral(VORBIX_APP_DIR "/Vorbix"), folder + "/Vorbix");
    QFile::setPermissions(folder + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
    QFile::copy(QStringLiteral(VORBIX_APP_DIR "/vorbix_webengine.so"),
                folder + "/vorbix_webengine.so");
    QFile::copy(QStringLiteral(VORBIX_RECORDER), games + "hl");
    const QByteArray base = site.base().toUtf8();
    writeFile(folder + "/site.ini", "[Site]\nSiteBase=" + base + "\nSiteBaseBare=" + base +
                                        "\nForumBase=" + base + "/forum\nAuthorPageUrl=" + base +
                                        "/author/\n");
    writeFile(folder + "/data.dat", "[Setting]\r\nfirst=false\r\ncsloc=" + games.toUtf8() +
                                        "hl\r\n[Sounds]\r\nenabled=0\r\n");

    std::printf("bench_client: Vorbix against the demo site at %s\n", base.constData());
    std::vector<double> startupShown, mainShown;
    for (int round = 0; round < StartRounds; ++round) {
        Client client(folder);
        const auto startup = client.waitFor("startup-window-shown");
        const auto shown = client.waitFor("main-window-shown");
        if (!startup || !shown)
            fail("a start did not reach the main window");
        startupShown.push_back(double(*startup));
        mainShown.push_back(double(*shown));
    }
    std::printf("  start-up window shown: median %.0f ms (min %.0f, max %.0f; target 300)\n",
                median(startupShown), *std::min_element(startupShown.begin(), startupShown.end()),
                *std::max_element(startupShown.begin(), startupShown.end()));
    std::printf("  main window shown:     median %.0f ms (min %.0f, max %.0f; target 1000)\n",
                median(mainShown), *std::min_element(mainShown.begin(), mainShown.end()),
                *std::max_element(mainShown.begin(), mainShown.end()));

    {
        Client client(folder);
        if (!client.waitFor("main-window-shown"))
            fail("the measured start did not reach the main window");
        QThread::msleep(std::max<qint64>(0, client.started() + MemorySettleMs - now()));
        int processes = 0;
        const qint64 pss = totalPssKb(client.pid(), &processes);
        std::printf("  total PSS after 10 s:  %.1f MB in %d processes (target 200)\n", pss / 1024.0,
                    processes);
    }

    // The recorder finds its log through Vorbix's environment: named before the start.
    vorbix::testing::RecorderLog log(work.filePath("recorder.log"));
    log.exportToEnvironment();
    Client joiner(folder);
    if (!joiner.waitFor("main-window-shown"))
        fail("the join run did not reach the main window");
    const QString window = windowId("Tarnhold Game Client - 1.8.3");
    // The news window opens over the list: move it out of the way.
    xdotool({"windowmove", windowId("Tarnhold - Novinky / News"), "900", "700"});
    QThread::msleep(300);

    std::vector<double> joins;
    for (int round = 0; round < JoinRounds; ++round) {
        joiner.forget("join-click");
        // The first click hits the button, later ones its highlight under the
        // pointer, which joins during the lock-out too; left of the "JOINING..."
        // panel, which covers the button's middle.
        xdotool({"mousemove", "--window", window, "133", "122", "click", "1"});
        const auto click = joiner.moment("join-click");
        const auto records = log.waitFor(std::size_t(round + 1));
        if (!click)
            fail("a click on the join button reached no join");
        if (records.size() != std::size_t(round + 1))
            fail("a join started nothing");
        const qint64 ran = QFileInfo(log.path()).lastModified().toMSecsSinceEpoch();
        joins.push_back(double(ran - *click));
        QThread::msleep(200);
    }
    std::printf("  click to started game: median %.0f ms (min %.0f, max %.0f; target 50)\n",
                median(joins), *std::min_element(joins.begin(), joins.end()),
                *std::max_element(joins.begin(), joins.end()));

    // For scale: the same program started by this small process, measured alike.
    std::vector<double> baseline;
    for (int round = 0; round < JoinRounds; ++round) {
        const qint64 start = now();
        QProcess::startDetached(games + "hl", {"-game", "cstrike"}, games);
        if (log.waitFor(std::size_t(JoinRounds + round + 1)).size() !=
            std::size_t(JoinRounds + round + 1))
            fail("the recorder did not run");
        baseline.push_back(
            double(QFileInfo(log.path()).lastModified().toMSecsSinceEpoch() - start));
    }
    std::printf("  (the recorder started from a small process: median %.0f ms)\n",
                median(baseline));
    return 0;
}
