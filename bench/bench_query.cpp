// bench_query [rounds=50]: fake game servers for all fourteen rows in a process of
// their own on a loopback address, and rounds of the client's query against them.
// Prints the median and worst wall time of a round and the client's CPU time per
// round, and whether the median meets the target of 50 ms.
#include "query/round.h"
#include "site/fake_game_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr double TargetMs = 50;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const QString address = vorbix::testing::randomLoopbackAddress().toString();
    QProcess servers;
    servers.start(QCoreApplication::applicationDirPath() + "/../site/vorbix_game_servers",
                  {address});
    if (!servers.waitForReadyRead(10000) || servers.readLine().trimmed() != "ready") {
        std::fprintf(stderr, "bench_query: the fake servers did not start\n");
        return 1;
    }

    QList<vorbix::query::Target> targets;
    for (const auto &row : vorbix::testing::CatalogueQueryPorts)
        targets << vorbix::query::Target{address, row.port, row.protocol};
    vorbix::query::Round round(targets);
    std::vector<double> wall;
    int unanswered = 0;
    const double cpuBefore = cpuSeconds();
    for (int i = 0; i < rounds; ++i) {
        QEventLoop loop;
        QObject::connect(&round, &vorbix::query::Round::finished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        round.start();
        loop.exec();
        wall.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        for (const auto &status : round.results())
            unanswered += status.outcome != vorbix::query::Outcome::Answered;
    }
    const double cpuMs = (cpuSeconds() - cpuBefore) * 1000 / rounds;
    servers.kill();
    servers.waitForFinished();

    std::sort(wall.begin(), wall.end());
    const double median = wall[wall.size() / 2];
    std::printf("query round of 14 on loopback, %d rounds: median %.1f ms, worst %.1f ms, "
                "client CPU %.2f ms a round, %d unanswered; target under %.0f ms: %s\n",
                rounds, median, wall.back(), cpuMs, unanswered, TargetMs,
                median < TargetMs && unanswered == 0 ? "met" : "NOT met");
    return median < TargetMs && unanswered == 0 ? 0 : 1;
}
