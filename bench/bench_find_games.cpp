// The settings window finds the installed games each time it opens, and a join asks the
// launchers' records for the owner of its file: both in a home that holds Steam (two
// libraries), OldUnreal, Lutris, Heroic, Bottles and a plain ~/.wine, once with the small
// registries of the tests and once with each of its four prefixes' system.reg as large
// as a fresh prefix of Wine 8 writes it (about 9,000 keys, 1.7 MB). The target for the
// whole search is 50 ms.

#include "common/games/game_records.h"
#include "site/fake_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Keys like those of Software\Classes that every prefix holds by the thousand.
QByteArray classKeys() {
    QByteArray keys;
    for (int i = 0; i < 9000; ++i) {
        const QByteArray id = QByteArray::number(0x10000000 + i * 7919, 16);
        keys += "[Software\\\\Classes\\\\CLSID\\\\{" + id + "-0000-0000-c000-000000000046}] " +
                "1798857298\n#time=1dd9a61dc4c9890\n@=\"Class " + id + "\"\n" +
                "\"InprocServer32\"=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n\n";
    }
    return keys;
}

struct EveryLauncher {
    explicit EveryLauncher(bool fullSizedRegistries) {
        vorbix::testing::FakeHome(dir.path()).layOutEveryLauncher();
        if (!fullSizedRegistries)
            return;
        for (const char *prefix :
             {".wine", "Games/unreal-tournament-2004", ".local/share/bottles/bottles/Voice",
              "Games/Heroic/Prefixes/default/Unreal Tournament GOTY/pfx"}) {
            QFile reg(dir.filePath(QString::fromUtf8(prefix) + "/system.reg"));
            reg.open(QIODevice::Append);
            reg.write(classKeys());
        }
    }
    QTemporaryDir dir;
    vorbix::games::Places places{dir.path(), {}, {}};
};

EveryLauncher &home(bool fullSizedRegistries = false) {
    static EveryLauncher small(false);
    static EveryLauncher large(true);
    return fullSizedRegistries ? large : small;
}

void FindEveryGame(benchmark::State &state) {
    const vorbix::games::Places &places = home(state.range(0) != 0).places;
    std::size_t found = 0;
    for (auto _ : state)
        found = vorbix::games::findGames(places).games.size();
    state.counters["games"] = double(found);
}
BENCHMARK(FindEveryGame)
    ->ArgName("fullSizedRegistries")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void FindTheOwnerOfAJoinedGame(benchmark::State &state) {
    const QString game = home().dir.filePath(
        "Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe");
    // The records are read once; a join asks what the last read says.
    vorbix::games::GameRecords records(home().places);
    records.current();
    for (auto _ : state)
        benchmark::DoNotOptimize(records.ownerOf(game));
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
