// The start-up of the Windows build under Wine beside the Linux build: both against one
// loopback copy of the demo site with the same data.dat (first=false), in a Wine prefix
// of our own made once, on the caller's DISPLAY or on Xvfb of our own, once bare (as the
// end-to-end tests run) and once with the openbox window manager (as a player's desktop
// has one; Wine waits for a window manager's answer on some window changes, up to 2 s
// each without one):
//  - time from process start until X shows the start-up window, and until it shows the
//    main window with the start-up window gone (xdotool, polled); beside it the moments
//    the client traces (VORBIX_TRACE: the first paint of each window);
//  - medians of several starts, the two builds' starts taking turns, since other work on
//    the machine comes and goes; once with Wine not running before each start (as a
//    player starts the client: the start brings up the wineserver and Wine's own
//    processes), and once with Wine kept up by a window of its own notepad, as beside
//    another Windows program.
// The Windows build is VORBIX_WINDOWS_APP_DIR, else build-windows/app of the checkout
// (scripts/build-windows.sh); without it, or without wine, only the Linux build is timed.

#include "bench/client_bench.h"
#include "common/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace vorbix::client_bench;

constexpr int Rounds = 7;
constexpr int StartTimeoutMs = 60000;
const QString StartupTitle = QStringLiteral("Vorbix: Inicializace / initialization ");
const QString MainTitle =
    QStringLiteral("Tarnhold Game Client - ") + QLatin1String(vorbix::ClientVersion);

QString windowsAppDir() {
    const QString named = qEnvironmentVariable("VORBIX_WINDOWS_APP_DIR");
    return named.isEmpty() ? QStringLiteral(VORBIX_SOURCE_DIR "/build-windows/app") : named;
}

double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').front().toDouble() : 0;
}

// The titles of the windows X shows now, from one xdotool run.
QStringList visibleTitles() {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n');
}

// Milliseconds from the start of one client: as X shows its windows, and as it traces them.
struct Start {
    qint64 startupSeen = 0;
    qint64 mainSeen = 0;
    qint64 startupTraced = 0;
    qint64 mainTraced = 0;
};

// Watches X until the main window is shown with the start-up window gone. A window is
// counted at the first look that finds it; the looks are a few ms apart.
std::optional<Start> watchStart(Client &client) {
    std::optional<qint64> startupSeen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < StartTimeoutMs) {
        const QStringList titles = visibleTitles();
        const qint64 at = now() - client.started();
        const bool startup = titles.contains(StartupTitle);
        if (startup && !startupSeen)
            startupSeen = at;
        if (startupSeen && !startup && titles.contains(MainTitle)) {
            const auto startupTraced = client.waitFor("startup-window-shown");
            const auto mainTraced = client.waitFor("main-window-shown");
            if (!startupTraced || !mainTraced)
                return std::nullopt;
            return Start{*startupSeen, at, *startupTraced, *mainTraced};
        }
        client.traced("main-window-shown"); // keeps the client's output read
        QThread::msleep(5);
    }
    return std::nullopt;
}

// The same site.ini and data.dat in every app folder.
void configureApp(const QString &folder, const QString &base) {
    const QByteArray b = base.toUtf8();
    writeFile(folder + "/site.ini", "[Site]\r\nSiteBase=" + b + "\r\nSiteBaseBare=" + b +
                                        "\r\nForumBase=" + b + "/forum\r\nAuthorPageUrl=" + b +
                                        "/author/\r\n");
    writeFile(folder + "/data.dat", "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n");
}

// One build's starts, and what comes before and after each.
class Build {
public:
    virtual ~Build() = default;
    virtual const char *name() const = 0;
    virtual std::unique_ptr<Client> start() = 0;
    virtual void afterStart() {}

    // One start, timed and ended; told when it did not get there.
    std::optional<Start> timeStart() {
        std::optional<Start> timed;
        {
            const std::unique_ptr<Client> client = start();
            timed = watchStart(*client);
        }
        afterStart();
        if (!timed)
            std::printf("  a %s start did not reach the main window within %d s\n", name(),
                        StartTimeoutMs / 1000);
        return timed;
    }
};

class LinuxBuild : public Build {
public:
    LinuxBuild(const QString &folder, const QString &base)
        : folder_(folder) {
        QDir().mkpath(folder_);
        for (const char *file : {"/Vorbix", "/vorbix_webengine.so"})
            QFile::copy(QStringLiteral(VORBIX_APP_DIR) + file, folder_ + file);
        configureApp(folder_, base);
    }
    const char *name() const override { return "Linux"; }
    std::unique_ptr<Client> start() override {
        return std::make_unique<Client>(folder_ + "/Vorbix");
    }

private:
    QString folder_;
};

// Vorbix.exe under Wine in a prefix of its own, which is made here once.
class WineBuild : public Build {
public:
    WineBuild(const QString &windowsApp, const QString &work, const QString &base)
        : folder_(work + "/windows-app")
        , prefix_(work + "/prefix") {
        copyTree(windowsApp, folder_);
        configureApp(folder_, base);
        QProcessEnvironment making = environment();
        making.insert("WINEDLLOVERRIDES", "mscoree,mshtml="); // no installers
        QElapsedTimer clock;
        clock.start();
        run("wineboot", {"--init"}, making);
        wineserver("-w");
        std::printf(" a fresh Wine prefix made in %.1f s\n", clock.elapsed() / 1000.0);
    }
    ~WineBuild() override { wineserver("-k"); }

    const char *name() const override { return "Wine"; }
    std::unique_ptr<Client> start() override {
        return std::make_unique<Client>("wine", QStringList{folder_ + "/Vorbix.exe"},
                                        environment());
    }
    // Unless Wine is held up, the next start is again one with Wine not running once
    // this one's wineserver has ended.
    void afterStart() override {
        if (!holder_)
            wineserver("-w");
    }

    // Wine's server, services and desktop stay up while its notepad shows a window.
    void holdUp() {
        holder_ = std::make_unique<QProcess>();
        holder_->setProcessEnvironment(environment());
        holder_->setStandardOutputFile(QProcess::nullDevice());
        holder_->setStandardErrorFile(QProcess::nullDevice());
        holder_->start("wine", {"notepad"});
        QElapsedTimer clock;
        clock.start();
        while (!visibleTitles().contains(NotepadTitle)) {
            if (clock.elapsed() > StartTimeoutMs)
                fail("Wine's notepad showed no window");
            QThread::msleep(100);
        }
    }
    void release() {
        holder_->kill();
        holder_->waitForFinished();
        holder_.reset();
        wineserver("-w");
    }

private:
    static inline const QString NotepadTitle = QStringLiteral("Untitled - Notepad");

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEPREFIX", prefix_);
        return environment;
    }
    void wineserver(const QString &option) const { run("wineserver", {option}, environment()); }
    static void run(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment) {
        QProcess step;
        step.setProcessEnvironment(environment);
        step.setStandardOutputFile(QProcess::nullDevice());
        step.setStandardErrorFile(QProcess::nullDevice());
        step.start(program, arguments);
        if (!step.waitForFinished(180000))
            fail(program + " " + arguments.join(' ') + " did not end");
    }

    QString folder_;
    QString prefix_;
    std::unique_ptr<QProcess> holder_;
};

void printFirstStart(Build &build, const char *when) {
    if (const auto first = build.timeStart())
        std::printf("  %s first start%s (not counted): start-up window %lld ms, main window "
                    "%lld ms\n",
                    build.name(), when, static_cast<long long>(first->startupSeen),
                    static_cast<long long>(first->mainSeen));
}

// Rounds in which each build starts once, in turn; the medians per build.
void compare(const std::vector<Build *> &builds) {
    std::vector<std::vector<Start>> starts(builds.size());
    for (int round = 0; round < Rounds; ++round)
        for (std::size_t b = 0; b < builds.size(); ++b)
            if (const auto start = builds[b]->timeStart())
                starts[b].push_back(*start);
    for (std::size_t b = 0; b < builds.size(); ++b) {
        if (starts[b].empty())
            fail(QStringLiteral("no %1 start reached the main window").arg(builds[b]->name()));
        std::vector<double> startupSeen, mainSeen, startupTraced, mainTraced;
        for (const Start &start : starts[b]) {
            startupSeen.push_back(double(start.startupSeen));
            mainSeen.push_back(double(start.mainSeen));
            startupTraced.push_back(double(start.startupTraced));
            mainTraced.push_back(double(start.mainTraced));
        }
        const QByteArray startupMore = QStringLiteral("; traced first paint median %1, %2 starts")
                                           .arg(median(startupTraced), 0, 'f', 0)
                                           .arg(starts[b].size())
                                           .toUtf8();
        const QByteArray mainMore =
            QStringLiteral("; traced median %1").arg(median(mainTraced), 0, 'f', 0).toUtf8();
        std::printf("   %s\n", builds[b]->name());
        printMedian("   start-up window shown:", startupSeen, startupMore.constData());
        printMedian("   main window shown:    ", mainSeen, mainMore.constData());
    }
}

} // namespace

int measure();

int main(int argc, char **argv) {
    return runBenchmark(argc, argv, "bench_windows_client",
                        [](const QStringList &) { return measure(); });
}

int measure() {
    QTemporaryDir work;
    DemoSite site(work.filePath("www"));
    std::printf("bench_windows_client: the Windows build under Wine beside the Linux build, "
                "against the demo site at %s; load average %.1f\n",
                qPrintable(site.base()), loadAverage());
    LinuxBuild linuxBuild(work.filePath("linux-app"), site.base());
    const QString windowsApp = windowsAppDir();
    const bool windows = QFileInfo(windowsApp + "/Vorbix.exe").isFile();
    const bool wine = !QStandardPaths::findExecutable("wine").isEmpty();
    std::unique_ptr<WineBuild> wineBuild;
    if (windows && wine)
        wineBuild = std::make_unique<WineBuild>(windowsApp, work.path(), site.base());
    else
        std::printf(" %s: the Windows build is skipped (VORBIX_WINDOWS_APP_DIR names its app "
                    "folder; scripts/build-windows.sh makes build-windows/app)\n",
                    !windows ? qPrintable("no Vorbix.exe in " + windowsApp) : "no wine");

    const bool ownDisplays = !Display::callers();
    for (const bool windowManager : {false, true}) {
        if (windowManager && !ownDisplays)
            break;
        Display display(windowManager);
        std::printf(" %s, %d rounds\n",
                    !ownDisplays    ? "on the caller's display"
                    : windowManager ? "Xvfb with openbox"
                                    : "Xvfb without a window manager",
                    Rounds);
        if (!windowManager) {
            printFirstStart(linuxBuild, "");
            if (wineBuild)
                printFirstStart(*wineBuild, " in the fresh prefix");
        }
        if (!wineBuild) {
            compare({&linuxBuild});
            continue;
        }
        std::printf("  Wine not running before each start:\n");
        compare({&linuxBuild, wineBuild.get()});
        wineBuild->holdUp();
        std::printf("  Wine up (its notepad open):\n");
        compare({&linuxBuild, wineBuild.get()});
        wineBuild->release();
    }
    std::printf(" load average %.1f at the end\n", loadAverage());
    return 0;
}
