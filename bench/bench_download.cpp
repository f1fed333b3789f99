// bench_download [megabytes=100] [runs=7] [busy=cores]: serves one file from a loopback
// server on a thread of its own and fetches it with UrlDownloader and with curl (curl's
// own transfer time, so its process start does not count against it), in pairs side by
// side whose order alternates, while `busy` spinning processes load the cores. Prints the
// median rate of each, the median of the pairs' ratios and whether it meets 0.9 of curl.
#include "bench/busy_cores.h"
#include "common/download.h"
#include "site/http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double TargetRatio = 0.9;

bool writeTestFile(const QString &path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<quint32> block(256 * 1024); // 1 MiB of noise, varied per megabyte
    for (qint64 i = 0; i < megabytes; ++i) {
        QRandomGenerator(static_cast<quint32>(i)).fillRange(block.data(), block.size());
        const auto bytes = static_cast<qint64>(block.size() * sizeof(quint32));
        if (file.write(reinterpret_cast<const char *>(block.data()), bytes) != bytes)
            return false;
    }
    return true;
}

// Seconds for one fetch with our downloader, or nothing when it failed.
std::optional<double> timeOurs(const QString &url, const QString &target, qint64 size) {
    QElapsedTimer timer;
    timer.start();
    const bool ok = vorbix::UrlDownloader().fetch(QUrl(url), target);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!ok || QFileInfo(target).size() != size)
        return std::nullopt;
    return seconds;
}

std::optional<double> timeCurl(const QString &url, const QString &target, qint64 size) {
    QProcess curl;
    curl.start("curl", {"-s", "-S", "-f", "-o", target, "-w", "%{time_total}", url});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0 || QFileInfo(target).size() != size)
        return std::nullopt;
    bool ok = false;
    const double seconds = curl.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 100;
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    const int busy = args.size() > 3 ? args[3].toInt() : QThread::idealThreadCount();
    if (megabytes <= 0 || runs <= 0 || busy < 0) {
        std::fprintf(stderr, "usage: bench_download [megabytes] [runs] [busy processes]\n");
        return 2;
    }

    QTemporaryDir folder;
    const QString served = folder.filePath("served");
    QDir().mkpath(served);
    if (!folder.isValid() || !writeTestFile(served + "/payload.bin", megabytes)) {
        std::fprintf(stderr, "bench_download: cannot write the test file\n");
        return 1;
    }
    const qint64 size = megabytes * 1024 * 1024;

    vorbix::httpd::HttpServer server;
    server.serveFolder("/", served);
    if (!server.listen()) {
        std::fprintf(stderr, "bench_download: cannot listen on 127.0.0.1\n");
        return 1;
    }
    const QString url = server.baseUrl() + "/payload.bin";

    std::vector<double> ours;
    std::vector<double> curls;
    std::vector<double> ratios;
    const BusyCores load(busy);
    for (int run = 0; run < runs; ++run) { // pairs in alternating order: the same conditions
        std::optional<double> mine;
        std::optional<double> theirs;
        if (run % 2 == 0) {
            mine = timeOurs(url, folder.filePath("ours.bin"), size);
            theirs = timeCurl(url, folder.filePath("curl.bin"), size);
        } else {
            theirs = timeCurl(url, folder.filePath("curl.bin"), size);
            mine = timeOurs(url, folder.filePath("ours.bin"), size);
        }
        if (!mine || !theirs) {
            std::fprintf(stderr, "bench_download: run %d failed (%s)\n", run + 1,
                         mine ? "curl" : "UrlDownloader");
            return 1;
        }
        ours.push_back(*mine);
        curls.push_back(*theirs);
        ratios.push_back(*theirs / *mine);
    }

    const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    const double ourRate = mb / median(ours);
    const double curlRate = mb / median(curls);
    const double ratio = median(ratios);
    std::printf("bench_download: %lld MiB from 127.0.0.1, median of %d runs each, "
                "%d busy processes\n",
                static_cast<long long>(megabytes), runs, load.count());
    std::printf("  UrlDownloader  %8.1f MiB/s\n", ourRate);
    std::printf("  curl           %8.1f MiB/s\n", curlRate);
    std::printf("  ratio          %8.2f (median of the pairs; target >= %.2f: %s)\n", ratio,
                TargetRatio, ratio >= TargetRatio ? "met" : "NOT met");
    return 0;
}
