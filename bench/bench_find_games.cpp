// The settings window finds the installed games each time it opens, and a join asks the
// launchers' records for the owner of its file: both in a home that holds Steam (two
// libraries), OldUnreal, Lutris, Heroic, Bottles and a plain ~/.wine, once with the small
// registries of the tests and once with each of its four prefixes' system.reg as large
// as a fresh prefix of Wine 8 writes it (about 9,000 keys, 1.7 MB). The target for the
// whole search is 50 ms. Then one prefix alone, its system.reg laid out as that fresh
// one but with 40,000 to 120,000 keys (up to 28 MB): mostly COM classes as in the fresh
// one, where 100,000 keys are searched within 50 ms too; or half the keys programs'
// uninstall entries, which the search reads each of.

#include "common/games/game_records.h"
#include "common/games/wine_prefixes.h"
#include "site/fake_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A GUID as Wine writes it in key names, counting up so that the keys stay in Wine's order.
QByteArray guid(int n, const char *rest) {
    return "{" + QByteArray::number(0x10000000 + n, 16).toUpper() + rest + "}";
}

// A key line and its #time line, as Wine writes every key.
QByteArray keyLine(const QByteArray &name) {
    return "\n[" + name + "] 1700000000\n#time=1da1b2c3d4e5f60\n";
}

// A COM class as the fresh prefix of Debian's Wine 8 registers it: the class, its server
// and its ProgId, every 50th a DirectShow filter with its data continued over lines.
QByteArray classEntry(int n) {
    const QByteArray key =
        "Software\\\\Classes\\\\CLSID\\\\" + guid(n, "-0000-0000-C000-000000000046");
    QByteArray entry = keyLine(key) + "@=\"Moniker " + QByteArray::number(n) + "\"\n";
    if (n % 50 == 0)
        entry +=
            "\"FilterData\"=hex:02,00,00,00,00,00,60,00,02,00,00,00,00,00,00,00,30,70,69,33,\\\n"
            "  00,00,00,00,00,00,00,00,01,00,00,00,00,00,00,00,00,00,00,00,30,74,79,33,00,\\\n"
            "  00,00,00,60,00,00,00,70,00,00,00,31,70,69,33,08,00,00,00,00,00,00,00,01,00\n";
    return entry + keyLine(key + "\\\\InprocServer32") +
           "@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n\"ThreadingModel\"=\"Both\"\n" +
           keyLine(key + "\\\\ProgId") + "@=\"moniker." + QByteArray::number(n) + "\"\n";
}

// An interface with its method count and proxy, as the fresh prefix registers them.
QByteArray interfaceEntry(int n) {
    const QByteArray key =
        "Software\\\\Classes\\\\Interface\\\\" + guid(n, "-0000-0000-C000-000000000046");
    return keyLine(key) + "@=\"IInterface" + QByteArray::number(n) + "\"\n" +
           keyLine(key + "\\\\NumMethods") + "@=\"5\"\n" + keyLine(key + "\\\\ProxyStubClsid32") +
           "@=\"{00000320-0000-0000-C000-000000000046}\"\n";
}

// What a 32-bit setup program leaves in the uninstall list of a 64-bit prefix: every
// 100th an Inno Setup entry with its folder (the first Ventrilo's), the others an MSI
// package's, which names none.
QByteArray uninstallEntry(int n) {
    const QByteArray key = "Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\"
                           "Uninstall\\\\" +
                           guid(n, "-5E7F-4C1A-9D6E-3F3A1B2C4D5E");
    const QByteArray program = "Program " + QByteArray::number(n);
    if (n % 100 != 0)
        return keyLine(key) + "\"DisplayName\"=\"" + program +
               "\"\n\"DisplayVersion\"=\"1.0.0\"\n\"Publisher\"=\"Softworks\"\n"
               "\"UninstallString\"=\"MsiExec.exe /X" +
               guid(n, "-5E7F-4C1A-9D6E-3F3A1B2C4D5E") +
               "\"\n\"WindowsInstaller\"=dword:00000001\n";
    const QByteArray folder = "C:\\\\Program Files (x86)\\\\" + (n == 0 ? "Ventrilo" : program);
    return keyLine(key + "_is1") + "\"DisplayName\"=\"" + program + "\"\n\"InstallLocation\"=\"" +
           folder + "\\\\\"\n\"UninstallString\"=\"\\\"" + folder + "\\\\unins000.exe\\\"\"\n";
}

// A 64-bit prefix's system.reg of about keys keys in Wine's order: COM classes and
// interfaces, programs' uninstall entries (one for every 2,000 keys, or half the keys),
// a GOG game for every 10,000 keys and Call of Duty's installer key; UT2004 from GOG and
// Ventrilo are on its drive.
QByteArray bigSystemReg(int keys, bool mostlyPrograms) {
    const int programs = mostlyPrograms ? keys / 2 : keys / 2000;
    const int gogGames = keys / 10000;
    const int entries = (keys - programs - 2 * gogGames - 1) / 3;
    QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
                     "#arch=win64\n";
    for (int n = 0; n < entries / 2; ++n)
        reg += classEntry(n);
    for (int n = 0; n < entries - entries / 2; ++n)
        reg += interfaceEntry(n);
    reg += keyLine("Software\\\\Wow6432Node\\\\Activision\\\\Call of Duty") +
           "\"InstallPath\"=\"C:\\\\Program Files (x86)\\\\Call of Duty\"\n";
    for (int n = 0; n < gogGames; ++n) {
        const QByteArray key =
            "Software\\\\Wow6432Node\\\\GOG.com\\\\Games\\\\" + QByteArray::number(1207658000 + n);
        const QByteArray folder = n == 0 ? "C:\\\\GOG Games\\\\UT2004"
                                         : "C:\\\\GOG Games\\\\Game " + QByteArray::number(n);
        const QByteArray exe = n == 0 ? "UT2004.exe" : "Game.exe";
        reg += keyLine(key) + "\"exe\"=\"" + folder + "\\\\System\\\\" + exe + "\"\n\"path\"=\"" +
               folder + "\"\n" + keyLine(key + "\\\\Support") + "@=\"\"\n";
    }
    for (int n = 0; n < programs; ++n)
        reg += uninstallEntry(n);
    return reg;
}

// A home whose ~/.wine holds that system.reg and three of the games it names.
struct BigPrefix {
    BigPrefix(int keys, bool mostlyPrograms) {
        const QDir wine(dir.filePath(".wine"));
        for (const char *file : {"drive_c/Program Files (x86)/Call of Duty/CoDMP.exe",
                                 "drive_c/GOG Games/UT2004/System/UT2004.exe",
                                 "drive_c/Program Files (x86)/Ventrilo/Ventrilo.exe"}) {
            QDir().mkpath(QFileInfo(wine.filePath(file)).path());
            QFile exe(wine.filePath(file));
            exe.open(QIODevice::WriteOnly);
            exe.write("MZ\x90");
        }
        QDir().mkpath(wine.filePath("dosdevices"));
        QFile::link("../drive_c", wine.filePath("dosdevices/c:"));
        QFile reg(wine.filePath("system.reg"));
        reg.open(QIODevice::WriteOnly);
        reg.write(bigSystemReg(keys, mostlyPrograms));
    }
    QTemporaryDir dir;
    vorbix::games::Places places{dir.path(), {}, {}};
};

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

void FindTheGamesOfABigPrefix(benchmark::State &state) {
    const BigPrefix prefix(int(state.range(0)), state.range(1) != 0);
    std::size_t found = 0;
    for (auto _ : state)
        found = vorbix::games::findPrefixGames(prefix.places, {}).games.size();
    state.counters["games"] = double(found);
}
BENCHMARK(FindTheGamesOfABigPrefix)
    ->ArgNames({"keys", "mostlyPrograms"})
    ->ArgsProduct({{40000, 100000, 120000}, {0, 1}})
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
