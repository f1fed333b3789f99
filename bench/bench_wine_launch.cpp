// How long a Windows game takes from the launcher's start until its own main() runs
// under Wine: cold (no wineserver running for its prefix, as after a reboot) and warm
// (right after another start). The game is the Windows recorder inside a prefix made
// here; it writes its record as it starts.
// And how long a 32-bit game takes to be told as failed where Wine has no 32-bit
// support: refused before the start by Debian's wine script, and, through the 64-bit
// loader alone, from the start until Wine gives up and the end is told.

#include "common/launcher.h"
#include "tests/support/recorder_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;

bool run(const QString &program, const QStringList &arguments, const QString &prefix) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", prefix);
    environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitCode() == 0;
}

// Milliseconds from the start until the game's record is there, or -1.
double startToMain(const QString &game, vorbix::testing::RecorderLog &log) {
    const std::size_t before = log.records().size();
    QElapsedTimer clock;
    clock.start();
    if (vorbix::ProcessLauncher().LaunchExecutable(game, "+connect h:1") !=
        vorbix::LaunchOutcome::Started)
        return -1;
    while (log.records().size() == before) {
        if (clock.elapsed() > 120000)
            return -1;
        QThread::usleep(500);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// Milliseconds from the start until a failed end is told, or -1.
double startToToldFailure(vorbix::Launcher &launcher, const QString &game) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    double told = -1;
    const vorbix::LaunchOutcome outcome =
        launcher.LaunchExecutable(game, "+connect h:1", [&](const vorbix::EarlyEnd &end) {
            if (end.failed())
                told = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        });
    if (outcome != vorbix::LaunchOutcome::Started)
        return double(clock.nsecsElapsed()) / 1e6;
    QTimer::singleShot(vorbix::EarlyEndWindow, &loop, &QEventLoop::quit);
    loop.exec();
    return told;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qputenv("WINEDEBUG", "-all");
    QTemporaryDir home;
    const QString prefix = home.filePath("prefix");
    QElapsedTimer made;
    made.start();
    if (!run("wineboot", {"--init"}, prefix) || !run("wineserver", {"-w"}, prefix)) {
        std::fprintf(stderr, "bench_wine_launch: wineboot failed\n");
        return 1;
    }
    std::printf("  new prefix made in %.1f s\n", made.elapsed() / 1000.0);

    const QString game = prefix + "/drive_c/Games/CoD/CoDMP.exe";
    QDir().mkpath(QFileInfo(game).path());
    QFile::copy(VORBIX_WINDOWS_RECORDER, game);
    vorbix::testing::RecorderLog log(home.filePath("records.jsonl"));
    log.exportToEnvironment();

    std::vector<double> cold, warm;
    for (int i = 0; i < Runs; ++i) {
        run("wineserver", {"-k"}, prefix);
        run("wineserver", {"-w"}, prefix);
        cold.push_back(startToMain(game, log));
        warm.push_back(startToMain(game, log));
    }
    const QString game32 = prefix + "/drive_c/Games/CoD2/CoD2MP_s.exe";
    QDir().mkpath(QFileInfo(game32).path());
    QFile::copy(VORBIX_WINDOWS_RECORDER32, game32);
    qunsetenv("WINEDEBUG"); // Wine says why, as on a player's desktop
    vorbix::ProcessLauncher debianWine;
    vorbix::ProcessLauncher loaderAlone([] { return QStringLiteral("/usr/lib/wine/wine64"); });
    std::vector<double> refused, gaveUp;
    for (int i = 0; i < Runs; ++i) {
        refused.push_back(startToToldFailure(debianWine, game32));
        gaveUp.push_back(startToToldFailure(loaderAlone, game32));
    }
    run("wineserver", {"-k"}, prefix);
    std::printf("  32-bit game, Debian's wine without wine32, start to refusal: median %.2f ms\n",
                median(refused));
    std::printf("  32-bit game, 64-bit loader alone, start to the failure told: median %.0f ms "
                "(min %.0f, max %.0f)\n",
                median(gaveUp), *std::min_element(gaveUp.begin(), gaveUp.end()),
                *std::max_element(gaveUp.begin(), gaveUp.end()));
    if (std::count(cold.begin(), cold.end(), -1.0) + std::count(warm.begin(), warm.end(), -1.0)) {
        std::fprintf(stderr, "bench_wine_launch: a start did not reach the game\n");
        return 1;
    }
    std::printf("  start to the Windows game's main(), cold: median %.0f ms (min %.0f, max %.0f)\n",
                median(cold), *std::min_element(cold.begin(), cold.end()),
                *std::max_element(cold.begin(), cold.end()));
    std::printf("  start to the Windows game's main(), warm: median %.0f ms (min %.0f, max %.0f)\n",
                median(warm), *std::min_element(warm.begin(), warm.end()),
                *std::max_element(warm.begin(), warm.end()));
    return 0;
}
