// bench_changed_files [rounds=5]: a release of 12 files (the client and 11 files of 10 MB)
// followed by one in which 1 of them changed, served by the demo site server in another
// process. Times the update run of a player who holds the first release (only the
// changed file comes) beside the run that fetches every listed file, as every update did
// before files already in place were kept, and counts the bytes each one fetched.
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

constexpr int DataFiles = 11;
constexpr qint64 DataFileBytes = 10LL * 1000 * 1000;
constexpr int DefaultRounds = 5;

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) < 0)
        fail("cannot write " + path);
}

// Pseudo-random bytes, so that nothing on the way can shrink them; seed picks the file.
QByteArray randomBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (char &c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    return bytes;
}

// The release folder: a client that answers --version and the data files; release 2
// changes data05.bin.
QStringList writeRelease(const QString &folder, int release) {
    QDir().mkpath(folder);
    writeBytes(folder + "/Vorbix", "#!/bin/sh\necho 9.9." + QByteArray::number(release) + '\n');
    QFile::setPermissions(folder + "/Vorbix",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList names{QStringLiteral("Vorbix")};
    for (int i = 0; i < DataFiles; ++i) {
        const QString name = QStringLiteral("data%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        writeBytes(folder + '/' + name,
                   randomBytes(DataFileBytes, i == 5 ? quint32(100 * release + i) : quint32(i)));
        names << name;
    }
    return names;
}

struct Measured {
    double seconds = 0;
    qint64 bytes = 0; // of the listed files, as the downloads reported them
};

Measured measureRun(const Site &site, const QString &publicKey, const SlotNames &names,
                    const QString &appFolder) {
    writeBytes(appFolder + "/version.inf", "[Setting]\nver=9.9.2\n");
    qint64 fetched = 0;
    qint64 lastDone = 0;
    // Each file's reports start again from 0: only the growth of each report counts.
    const DownloadProgress progress = [&](qint64 done, qint64) {
        fetched += done >= lastDone ? done - lastDone : done;
        lastDone = done;
    };
    UpdateRun run(
        {appFolder + '/', site.updateFolderUrl, publicKey}, [](const QString &) {}, progress);
    QElapsedTimer timer;
    timer.start();
    if (!run.run(names))
        fail(QStringLiteral("the update run failed"));
    return {timer.nsecsElapsed() / 1e9, fetched};
}

void copyFolder(const QString &from, const QString &to) {
    if (QProcess::execute(QStringLiteral("cp"), {"-a", from, to}) != 0)
        fail("cannot copy " + from);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? args[1].toInt() : DefaultRounds;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: bench_changed_files [rounds]\n");
        return 2;
    }
    QTemporaryDir work;
    const QString siteRoot = work.filePath("site");
    const QString updateFolder = siteRoot + "/serverstatus/update";
    const QString keyFile = work.filePath("release.key");
    const QString publicKey = QString::fromLatin1(runTool({"keygen", keyFile}));

    // The player's folder as release 1 left it; then release 2 on the site.
    const QString first = work.filePath("release1");
    const QStringList names = writeRelease(first, 1);
    const QString second = work.filePath("release2");
    writeRelease(second, 2);
    runTool({"publish", "--key", keyFile, "--new1", "b", "--new2", "b", "--from", second, "--to",
             updateFolder});
    SlotNames slotNames;
    slotNames.fill(update_files::Vacant);
    std::copy(names.begin(), names.end(), slotNames.begin());

    Site site;
    startSite(site, siteRoot);
    std::vector<double> changedOnly, everything;
    qint64 changedBytes = 0, everythingBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString held = work.filePath(QStringLiteral("held%1").arg(round));
        const QString empty = work.filePath(QStringLiteral("empty%1").arg(round));
        copyFolder(first, held);
        QDir().mkpath(empty);
        const Measured few = measureRun(site, publicKey, slotNames, held);
        const Measured all = measureRun(site, publicKey, slotNames, empty);
        changedOnly.push_back(few.seconds);
        everything.push_back(all.seconds);
        changedBytes = few.bytes;
        everythingBytes = all.bytes;
        QDir(held).removeRecursively();
        QDir(empty).removeRecursively();
    }
    site.server.terminate();
    site.server.waitForFinished();

    std::printf("update of %d files of which 1 changed, median of %d rounds\n", DataFiles + 1,
                rounds);
    std::printf("  only what changed   %10lld bytes fetched  %.3f s\n",
                static_cast<long long>(changedBytes), median(changedOnly));
    std::printf("  every listed file   %10lld bytes fetched  %.3f s\n",
                static_cast<long long>(everythingBytes), median(everything));
    return 0;
}
