// bench_update_run [rounds=7] [busy=cores]: publishes a signed release of 18 files
// (200 MB in all), serves it from the demo site server in another process, and times a
// whole update run (manifest, signature, every file staged, hashed and renamed) against
// one curl fetching the same files, side by side in alternating order, while `busy`
// spinning processes load the cores.
#include "bench/busy_cores.h"
#include "bench/update_bench.h"
#include "updater/update_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace vorbix;
using namespace vorbix::bench;

// Beside the release's client (a script that answers --version), which the tool requires.
constexpr int FileCount = update_files::ListSlots - 1;
// Decimal megabytes, as in the MB/s printed at the end. With 18 files the integer division in
// writeRelease gives 11,111,111 bytes each, 199,999,998 in all.
constexpr qint64 TotalBytes = 200LL * 1000 * 1000;
// Odd, for a true median; the machine may be shared, so rounds pair a run of ours
// with a curl run right beside it, in alternating order.
constexpr int DefaultRounds = 7;
// Lowest accepted ratio of our rate to curl's; a run also fetches the manifest and signature and
// hashes each file, which curl does not.
constexpr double TargetRatio = 0.85;

// Files of pseudo-random bytes, so that nothing on the way can shrink them.
QStringList writeRelease(const QString &folder) {
    QStringList names;
    std::vector<char> piece(1 << 20);
    quint32 state = 2463534242u;
    for (int i = 0; i < FileCount; ++i) {
        const QString name = QStringLiteral("data%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        QFile file(folder + '/' + name);
        if (!file.open(QIODevice::WriteOnly))
            fail("cannot write " + file.fileName());
        for (qint64 left = TotalBytes / FileCount; left > 0;) {
            for (char &c : piece) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                c = static_cast<char>(state);
            }
            const qint64 size = std::min<qint64>(left, static_cast<qint64>(piece.size()));
            file.write(piece.data(), size);
            left -= size;
        }
        names << name;
    }
    QFile client(folder + QStringLiteral("/Vorbix"));
    if (!client.open(QIODevice::WriteOnly) || client.write("#!/bin/sh\necho 9.9.9\n") < 0 ||
        !client.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        fail("cannot write " + client.fileName());
    names.prepend(QStringLiteral("Vorbix"));
    return names;
}

double secondsOfRun(const Site &site, const QString &publicKey, const SlotNames &names,
                    const QString &appFolder) {
    // The client leaves the version it found; the manifest must name the same.
    QFile version(appFolder + "/version.inf");
    if (!version.open(QIODevice::WriteOnly) || version.write("[Setting]\nver=9.9.9\n") < 0)
        fail("cannot write " + version.fileName());
    // Flushes the file to disk before the run starts.
    version.close();
    UpdateRun run({appFolder + '/', site.updateFolderUrl, publicKey}, [](const QString &) {}, {});
    QElapsedTimer timer;
    timer.start();
    if (!run.run(names))
        fail(QStringLiteral("the update run failed"));
    return timer.nsecsElapsed() / 1e9;
}

// One curl process fetches all files, each -o pairing with the URL after it. The time includes
// starting that process.
double secondsOfCurl(const Site &site, const QStringList &names, const QString &folder) {
    QStringList args{"--silent", "--fail"};
    for (const QString &name : names)
        args << "-o" << folder + '/' + name << site.updateFolderUrl + name;
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        fail(QStringLiteral("curl failed"));
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number becomes 0 and so ends in the usage message.
    const int rounds = args.size() > 1 ? args[1].toInt() : DefaultRounds;
    const int busy = args.size() > 2 ? args[2].toInt() : QThread::idealThreadCount();
    if (rounds <= 0 || busy < 0) {
        std::fprintf(stderr, "usage: bench_update_run [rounds] [busy processes]\n");
        return 2;
    }
    QTemporaryDir work;
    const QString siteRoot = work.filePath("site");
    const QString updateFolder = siteRoot + "/serverstatus/update";
    const QString releaseFolder = work.filePath("release");
    const QString keyFile = work.filePath("release.key");
    QDir().mkpath(releaseFolder);

    const QStringList names = writeRelease(releaseFolder);
    const QString publicKey = QString::fromLatin1(runTool({"keygen", keyFile}));
    runTool({"publish", "--key", keyFile, "--version", "9.9.9", "--new1", "bench", "--new2",
             "bench", "--from", releaseFolder, "--to", updateFolder});
    // The site serves updateFolder, so the source files are no longer needed.
    QDir(releaseFolder).removeRecursively();

    SlotNames slotNames;
    // std::copy checks no bound: writeRelease returns exactly FileCount names, which must match
    // the slots.
    std::copy(names.begin(), names.end(), slotNames.begin());

    Site site;
    startSite(site, siteRoot);

    std::vector<double> ours, theirs, ratios;
    // Created after the release is published and the site is up, so only the rounds run under
    // load.
    const BusyCores load(busy);
    for (int round = 0; round < rounds; ++round) {
        // New, empty folders each round, so no file of an earlier round can spare either side a
        // download.
        const QString appFolder = work.filePath(QStringLiteral("app%1").arg(round));
        const QString curlFolder = work.filePath(QStringLiteral("curl%1").arg(round));
        QDir().mkpath(appFolder);
        QDir().mkpath(curlFolder);
        if (round % 2 == 0) {
            ours.push_back(secondsOfRun(site, publicKey, slotNames, appFolder));
            theirs.push_back(secondsOfCurl(site, names, curlFolder));
        } else {
            theirs.push_back(secondsOfCurl(site, names, curlFolder));
            ours.push_back(secondsOfRun(site, publicKey, slotNames, appFolder));
        }
        // Curl's time over ours equals our rate over curl's: 1.0 s against 1.25 s gives 0.80,
        // below the target.
        ratios.push_back(theirs.back() / ours.back());
        QDir(appFolder).removeRecursively();
        QDir(curlFolder).removeRecursively();
    }
    site.server.terminate();
    site.server.waitForFinished();

    const double megabytes = TotalBytes / 1e6;
    const double ourRate = megabytes / median(ours);
    const double curlRate = megabytes / median(theirs);
    std::printf("update run: %d files, %.0f MB, median of %d rounds, %d busy processes\n",
                FileCount, megabytes, rounds, load.count());
    std::printf("  vorbix update run  %8.1f MB/s  (%.3f s)\n", ourRate, median(ours));
    std::printf("  curl               %8.1f MB/s  (%.3f s)\n", curlRate, median(theirs));
    // This can differ from the ratio of the two printed rates: times of 1, 2, 3 s against curl's
    // 2, 3, 1 s have equal medians, but a median ratio of 1.5.
    const double ratio = median(ratios);
    std::printf("  ratio              %8.2f  (median of the rounds' own ratios; target >= %.2f: "
                "%s)\n",
                ratio, TargetRatio, ratio >= TargetRatio ? "met" : "NOT met");
    // A missed target is only printed; the exit code tells failures, not slowness.
    return 0;
}
