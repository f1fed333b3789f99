// findSteamGames on a home with a native Steam and a second library, the apps shared
// between them: every installed app's manifest is read whole, so the time grows with
// the number of apps a player has installed.

#include "common/games/steam.h"
#include "tests/unit/steam_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vorbix::games::steamfiles;

void write(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
}

// The five games of the table, and further apps with ids from 100000 up.
struct SteamFixture {
    explicit SteamFixture(int apps) {
        const QString libraries[] = {root, second};
        write(root + "/steamapps/libraryfolders.vdf", libraryFolders({{root, {}}, {second, {}}}));
        const QList<int> known{10, 2620, 2630, 13230, 13240};
        for (int n = 0; n < apps; ++n) {
            const int id = n < known.size() ? known[n] : 100000 + n;
            const QString library = libraries[n % 2];
            const QString folder = QStringLiteral("App %1").arg(id);
            write(library + "/steamapps/appmanifest_" + QString::number(id) + ".acf",
                  appManifest(id, folder, "4", folder));
            write(library + "/steamapps/common/" + folder + "/game.exe", "MZ");
        }
    }
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    QString root = home + "/.local/share/Steam";
    QString second = dir.path() + "/SteamLibrary";
};

void BM_FindSteamGames(benchmark::State &state) {
    const SteamFixture fixture(int(state.range(0)));
    const vorbix::games::Places places{fixture.home, {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(vorbix::games::findSteamGames(places));
    state.SetLabel(std::to_string(state.range(0)) + " installed apps");
}
BENCHMARK(BM_FindSteamGames)->Arg(5)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
