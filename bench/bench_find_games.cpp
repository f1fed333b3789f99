// The settings window finds the installed games each time it opens, and a join asks the
// launchers' records for the owner of its file: both in a home that holds Steam (two
// libraries), OldUnreal, Lutris, Heroic, Bottles and a plain ~/.wine. The target for the
// whole search is 50 ms.

#include "common/games/game_finder.h"
#include "site/fake_home.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct EveryLauncher {
    EveryLauncher() { vorbix::testing::FakeHome(dir.path()).layOutEveryLauncher(); }
    QTemporaryDir dir;
    vorbix::games::Places places{dir.path(), {}, {}};
};

EveryLauncher &home() {
    static EveryLauncher everyLauncher;
    return everyLauncher;
}

void FindEveryGame(benchmark::State &state) {
    std::size_t found = 0;
    for (auto _ : state)
        found = vorbix::games::findGames(home().places).games.size();
    state.counters["games"] = double(found);
}
BENCHMARK(FindEveryGame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void FindTheOwnerOfAJoinedGame(benchmark::State &state) {
    const QString game = home().dir.filePath(
        "Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe");
    for (auto _ : state)
        benchmark::DoNotOptimize(vorbix::games::findOwnerOf(game, home().places));
}
BENCHMARK(FindTheOwnerOfAJoinedGame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
