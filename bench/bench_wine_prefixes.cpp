// A prefix's system.reg of the size a fresh 64-bit prefix of Wine 8 writes (about 9,000
// keys, 1.7 MB): read whole, read for the few branches the found games ask for, and the
// games of a home with that prefix as ~/.wine.

#include "common/games/wine_prefixes.h"
#include "common/games/wine_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using vorbix::games::WineRegistry;

// Keys like those of Software\Classes: a class id, its name, a path and a binary blob.
QByteArray systemReg() {
    QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
                     "#arch=win64\n\n";
    for (int i = 0; i < 9000; ++i) {
        const QByteArray id = QByteArray::number(0x10000000 + i * 7919, 16);
        reg += "[Software\\\\Classes\\\\CLSID\\\\{" + id + "-0000-0000-c000-000000000046}] " +
               "1798857298\n#time=1dd9a61dc4c9890\n@=\"Class " + id + "\"\n" +
               "\"InprocServer32\"=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n" +
               "\"Data\"=hex:02,00,00,00,00,00,60,00,02,00,00,00,00,00,00,00,30,70,69,33,\\\n"
               "  00,00,00,00,00,00,00,00,01,00,00,00,00,00,00,00\n\n";
    }
    return reg + "[Software\\\\Wow6432Node\\\\Activision\\\\Call of Duty 2] 1798857299\n"
                 "\"InstallPath\"=\"C:\\\\Games\\\\Call of Duty 2\"\n";
}

struct Home {
    Home() {
        QDir().mkpath(dir.filePath(".wine/drive_c/Games/Call of Duty 2"));
        QFile reg(dir.filePath(".wine/system.reg"));
        reg.open(QIODevice::WriteOnly);
        reg.write(systemReg());
    }
    QTemporaryDir dir;
};

void BM_ReadWhole(benchmark::State &state) {
    Home home;
    for (auto _ : state)
        benchmark::DoNotOptimize(WineRegistry::read(home.dir.filePath(".wine/system.reg")));
}
BENCHMARK(BM_ReadWhole)->Unit(benchmark::kMillisecond);

void BM_ReadGameBranches(benchmark::State &state) {
    Home home;
    const QStringList branches{"Software\\Activision", "Software\\Wow6432Node\\Activision",
                               "Software\\GOG.com\\Games",
                               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WineRegistry::read(home.dir.filePath(".wine/system.reg"), branches));
}
BENCHMARK(BM_ReadGameBranches)->Unit(benchmark::kMillisecond);

void BM_FindPrefixGames(benchmark::State &state) {
    Home home;
    const vorbix::games::Places places{home.dir.path(), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(vorbix::games::findPrefixGames(places, {}));
}
BENCHMARK(BM_FindPrefixGames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
