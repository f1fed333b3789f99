#include "common/games/bottles.h"

#include "common/games/launcher_files.h"
#include "common/games/launcher_yaml.h"

#include <QDir>
#include <QFileInfo>

namespace vorbix::games {

namespace {

// A bottles folder of any player holds a few dozen; more is refused past this.
constexpr int MaxBottles = 1000;

const QStringList &bottlesDataFolders() {
    static const QStringList folders{
        QStringLiteral(".local/share/bottles"),
        QStringLiteral(".var/app/com.usebottles.bottles/data/bottles")};
    return folders;
}

// A runner's Wine: bin/wine, or files/bin/wine where it is built on Proton.
QString runnerProgram(const QString &data, const QString &runner) {
    if (runner.isEmpty() || runner.startsWith(QLatin1String("sys-")) ||
        runner.contains(QLatin1Char('/')) || runner == QLatin1String(".."))
        return {};
    const QString folder = data + QStringLiteral("/runners/") + runner;
    for (const QString &wine :
         {folder + QStringLiteral("/bin/wine"), folder + QStringLiteral("/files/bin/wine")})
        if (QFileInfo(wine).isFile())
            return wine;
    return {};
}

QString bottleFolder(const QString &bottles, const BottleConfig &config) {
    if (config.customPath)
        return QDir::isAbsolutePath(config.path) ? QDir::cleanPath(config.path) : QString();
    if (config.path.isEmpty() || QDir::isAbsolutePath(config.path))
        return {};
    return QDir::cleanPath(bottles + QLatin1Char('/') + config.path);
}

Finds findsOf(const QString &data, const QString &bottles, const BottleConfig &config) {
    const QString folder = bottleFolder(bottles, config);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QString label = QStringLiteral("Bottles: ") + config.name;
    const Origin origin{label, label};
    const Start start{Start::Way::Wine, runnerProgram(data, config.runner), {}, folder, {}};
    Finds finds;
    finds.folders << OwnedFolder{folder, origin, start, true};
    for (const BottleProgram &program : config.programs) {
        const std::optional<QString> exe = fileOnDisk(program.path);
        if (!exe)
            continue;
        if (const KnownGame *game = gameOfExecutable(*exe, {}, Binary::Windows))
            if (const int field = fieldOfExecutable(*game, *exe))
                finds.games << FoundGame{field, *exe, origin, start};
    }
    return finds;
}

Finds findsIn(const QString &data) {
    const QString bottles = data + QStringLiteral("/bottles");
    const QStringList names =
        QDir(bottles).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    Finds finds;
    for (const QString &name : names.mid(0, MaxBottles)) {
        const std::optional<QByteArray> bytes =
            readRecord(bottles + QLatin1Char('/') + name + QStringLiteral("/bottle.yml"));
        if (const std::optional<BottleConfig> config =
                bytes ? parseBottleConfig(*bytes) : std::nullopt)
            finds.append(findsOf(data, bottles, *config));
    }
    return finds;
}

} // namespace

Finds findBottlesGames(const Places &places) {
    Finds finds;
    for (const QString &data : bottlesDataFolders())
        finds.append(findsIn(places.inHome(data)));
    return finds;
}

} // namespace vorbix::games
