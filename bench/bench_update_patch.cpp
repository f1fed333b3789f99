// bench_update_patch [rounds=5]: a player of one release updates to the next, published by
// vorbix_release and served by the demo site's server in another process. Three releases after the
// first: the client rebuilt as the next release (the first later version to the second, stripped
// as a release folder holds it), the same with one more line of code in its main(), and the
// rebuilt client with a changed sound besides (tada.wav, its second half at half volume). For each
// changed file: its size, our patch and the time we take to make it, zstd --patch-from run by hand
// (its default level and -19) and the time zstd takes to apply it; for the update: the bytes a
// player downloads with and without patches (verify's figure) and the median time of the run with
// the patch list and without it.
#include "bench/update_bench.h"
#include "common/release_patch.h"
#include "updater/update_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vorbix;
using namespace vorbix::bench;

constexpr int DefaultRounds = 5;
// A rebuilt client costs the player less than this share of its size.
constexpr double TargetShare = 0.10;

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + path);
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write " + path);
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

void run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        fail(program + ' ' + args.join(' ') + ": " + process.readAllStandardError());
}

// The sound with the second half of its samples at half volume (16-bit PCM after a
// 44-byte header, as the cues are written).
QByteArray changedSound(QByteArray wav) {
    for (qsizetype at = 44 + (wav.size() - 44) / 4 * 2; at + 1 < wav.size(); at += 2) {
        const auto sample = qint16(quint8(wav[at]) | (quint8(wav[at + 1]) << 8));
        const auto half = quint16(sample / 2);
        wav[at] = char(half & 0xff);
        wav[at + 1] = char(half >> 8);
    }
    return wav;
}

struct Cli {
    qint64 bytes;
    double applySeconds;
};

// zstd's own patch between two files, and the time it takes to apply it.
Cli zstdByHand(const QString &base, const QString &result, const QString &level,
               const QString &folder) {
    const QString patch = folder + "/by-hand.zst";
    run("zstd", {"-q", "-f", level, "--patch-from=" + base, result, "-o", patch});
    QElapsedTimer timer;
    timer.start();
    run("zstd", {"-q", "-f", "-d", "--patch-from=" + base, patch, "-o", folder + "/applied"});
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (readAll(folder + "/applied") != readAll(result))
        fail("zstd's patch did not give the file");
    return {QFileInfo(patch).size(), seconds};
}

double secondsOfRun(const Site &site, const QString &publicKey, const SlotNames &names,
                    const QString &release, const QString &app, const QString &version) {
    QDir(app).removeRecursively();
    QDir().mkpath(app);
    for (const QString &name : QDir(release).entryList(QDir::Files)) {
        QFile::copy(release + '/' + name, app + '/' + name);
        QFile::setPermissions(app + '/' + name, QFileInfo(release + '/' + name).permissions());
    }
    writeAll(app + "/version.inf", "[Setting]\nver=" + version.toUtf8() + '\n');
    UpdateRun update({app + '/', site.updateFolderUrl, publicKey}, [](const QString &) {}, {});
    QElapsedTimer timer;
    timer.start();
    if (!update.run(names))
        fail(QStringLiteral("the update run failed"));
    return timer.nsecsElapsed() / 1e9;
}

// verify's lines of what a player of serial 1 downloads.
QString downloadsOfFirst(const QString &updateFolder, const QString &siteIni) {
    const QString out = QString::fromUtf8(runTool({"verify", updateFolder, "--site-ini", siteIni}));
    for (const QString &line : out.split('\n')) {
        if (line.startsWith("a player of serial 1 "))
            return line.mid(line.indexOf("downloads"));
    }
    fail("verify named no player of serial 1: " + out);
}

void scenario(const char *title, const QString &clientAfter, bool soundChanged, int rounds) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first"), second = dir.filePath("second");
    const QString root = dir.filePath("site"), updateFolder = root + "/serverstatus/update";
    QDir().mkpath(first);
    QDir().mkpath(second);
    QDir().mkpath(updateFolder);
    run("strip", {"-o", first + "/Vorbix", QStringLiteral(VORBIX_CLIENT_BEFORE)});
    run("strip", {"-o", second + "/Vorbix", clientAfter});
    const QByteArray cue = readAll(QStringLiteral(VORBIX_CUE));
    writeAll(first + "/tada.wav", cue);
    writeAll(second + "/tada.wav", soundChanged ? changedSound(cue) : cue);

    const QString key = dir.filePath("bench.key"), siteIni = dir.filePath("site.ini");
    const QString publicKey = QString::fromUtf8(runTool({"keygen", key}));
    writeAll(siteIni, "[Site]\nUpdatePublicKey=" + publicKey.toUtf8() + '\n');
    for (const QString &from : {first, second})
        runTool({"publish", "--key", key, "--new1", "a", "--new2", "b", "--from", from, "--to",
                 updateFolder});

    std::printf("%s\n", title);
    std::printf("  %-9s %10s %10s %10s %12s %12s %14s\n", "file", "whole", "ours", "we make",
                "zstd -3", "zstd -19", "zstd applies");
    for (const QString &name : {QStringLiteral("Vorbix"), QStringLiteral("tada.wav")}) {
        const QByteArray before = readAll(first + '/' + name), after = readAll(second + '/' + name);
        if (before == after)
            continue;
        const auto list =
            release_patch::parse(readAll(updateFolder + "/release-history/2.patches"));
        qint64 ours = -1;
        for (const auto &patch : list ? list->patches : std::vector<release_patch::Patch>{})
            if (patch.result == signature::sha256(after))
                ours = patch.patchSize;
        QElapsedTimer making;
        making.start();
        if (!release_patch::make(before, after))
            fail("no patch for " + name);
        const double makeSeconds = making.nsecsElapsed() / 1e9;
        const Cli fast = zstdByHand(first + '/' + name, second + '/' + name, "-3", dir.path());
        const Cli strong = zstdByHand(first + '/' + name, second + '/' + name, "-19", dir.path());
        std::printf("  %-9s %10lld %10lld %8.3f s %12lld %12lld %12.3f s\n", qPrintable(name),
                    qlonglong(after.size()), qlonglong(ours), makeSeconds, qlonglong(fast.bytes),
                    qlonglong(strong.bytes), strong.applySeconds);
        if (name == QLatin1String("Vorbix") && ours > TargetShare * after.size())
            std::printf("  the rebuilt client's patch is %.1f %% of its size, above the %.0f %% "
                        "target\n",
                        100.0 * ours / after.size(), 100 * TargetShare);
    }

    Site site;
    startSite(site, root);
    const SlotNames names = update_files::readFileList(updateFolder + "/list.inf").names;
    const QString version = update_files::readSiteRelease(updateFolder + "/version.inf").ver;
    const QString sig = updateFolder + "/release-history/2.patches.sig";
    std::vector<double> patched, whole;
    for (int round = 0; round < rounds; ++round) {
        patched.push_back(
            secondsOfRun(site, publicKey, names, first, dir.filePath("app"), version));
        QFile::rename(sig, sig + ".withheld");
        whole.push_back(secondsOfRun(site, publicKey, names, first, dir.filePath("app"), version));
        QFile::rename(sig + ".withheld", sig);
    }
    const QString withPatches = downloadsOfFirst(updateFolder, siteIni);
    QFile::rename(sig, sig + ".withheld");
    QFile::remove(updateFolder + "/release-history/2.patches");
    const QString withoutPatches = downloadsOfFirst(updateFolder, siteIni);
    std::printf("  update with patches:    %s; run %.3f s (median of %d)\n",
                qPrintable(withPatches), median(patched), rounds);
    std::printf("  update without patches: %s; run %.3f s\n", qPrintable(withoutPatches),
                median(whole));
    site.server.kill();
    site.server.waitForFinished();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRounds;
    const QString rebuilt = QStringLiteral(VORBIX_CLIENT_AFTER);
    scenario("the client rebuilt as the next release", rebuilt, false, rounds);
    scenario("the client rebuilt with one line of code changed",
             QStringLiteral(VORBIX_CLIENT_ONE_LINE), false, rounds);
    scenario("the client rebuilt and a changed sound", rebuilt, true, rounds);
    return 0;
}
