// INI access on a 2,000-line file: a read parses the file from its start, a write
// rewrites it through a copy beside it.

#include "common/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Sections = 200;
constexpr int KeysPerSection = 8; // with the header and a blank line: 10 lines a section

// 2,000 lines: sections "Section0".."Section199", keys "key0".."key7", paths as values.
QByteArray twoThousandLines() {
    QByteArray bytes;
    for (int s = 0; s < Sections; ++s) {
        bytes += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < KeysPerSection; ++k)
            bytes += "key" + QByteArray::number(k) + "=C:\\Games\\Tarnhold\\server" +
                     QByteArray::number(s * KeysPerSection + k) + "\\game.exe\r\n";
        bytes += "\r\n";
    }
    return bytes;
}

struct IniFixture {
    IniFixture() {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(twoThousandLines());
    }
    QTemporaryDir dir;
    QString path = dir.filePath("data.dat");
};

// Where the key stands: 0 the first section, 1 the last, 2 missing (a full scan).
const char *keyPlace[] = {"first", "last", "missing"};
QString sectionAt(int place) {
    return place == 0   ? QStringLiteral("Section0")
           : place == 1 ? QStringLiteral("Section199")
                        : QStringLiteral("Nowhere");
}

void BM_ReadKey(benchmark::State &state) {
    IniFixture fixture;
    const vorbix::IniFile file(fixture.path);
    const QString section = sectionAt(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(file.read(section, QStringLiteral("key7"), QStringLiteral("x")));
    state.SetLabel(keyPlace[state.range(0)]);
}
BENCHMARK(BM_ReadKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WriteExistingKey(benchmark::State &state) {
    IniFixture fixture;
    const vorbix::IniFile file(fixture.path);
    const QString section = sectionAt(int(state.range(0)));
    int round = 0;
    for (auto _ : state)
        file.write(section, QStringLiteral("key3"), (++round % 2) ? "D:\\a.exe" : "D:\\b.exe");
    state.SetLabel(keyPlace[state.range(0)]);
}
BENCHMARK(BM_WriteExistingKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new key (or, when the section is missing, a new section) in a fresh copy each time.
void BM_WriteNewKey(benchmark::State &state) {
    IniFixture fixture;
    const QByteArray original = twoThousandLines();
    const vorbix::IniFile file(fixture.path);
    const QString section = sectionAt(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QFile out(fixture.path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(original);
        out.close();
        state.ResumeTiming();
        file.write(section, QStringLiteral("notshow"), QStringLiteral("true"));
    }
    state.SetLabel(keyPlace[state.range(0)]);
}
BENCHMARK(BM_WriteNewKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
