#include "common/games/bottles.h"

#include "common/games/launcher_files.h"
#include "common/games/launcher_yaml.h"
#include "common/games/vdf.h"
#include "common/windows_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix::games {

namespace {

// A bottles folder of any player holds a few dozen; more is refused past this.
constexpr int MaxBottles = 1000;
// A wineserver is a few megabytes; one larger than this is not searched.
constexpr qint64 MaxWineserverBytes = 64 * 1024 * 1024;

using Variables = QList<QPair<QString, QString>>;

const QString FlatpakId = QStringLiteral("com.usebottles.bottles");

// One Bottles: its data folder, and whether it runs in its Flatpak, where the Wine it
// calls the system's is the Flatpak's own.
struct Installation {
    QString data;
    bool flatpak = false;
};

QList<Installation> installationsOf(const Places &places) {
    return {{places.inData(QStringLiteral("bottles")), false},
            {places.inHome(QStringLiteral(".var/app/com.usebottles.bottles/data/bottles")), true}};
}

// What a start of the bottle runs: the program with its words, and the Wine binary
// behind them (the same file but in the Flatpak).
struct RunnerWine {
    QString program;
    QStringList words;
    QString binary;
};

// Bottles runs the wine64 beside the Wine it found for a 64-bit bottle, where there is one.
QString wineForArch(const QString &wine, const BottleConfig &config) {
    const QString wine64 = wine + QStringLiteral("64");
    return config.arch == QLatin1String("win64") && QFileInfo::exists(wine64) ? wine64 : wine;
}

// A Wine that runs as it is, outside any sandbox.
RunnerWine wineItself(const QString &wine, const BottleConfig &config) {
    const QString chosen = wineForArch(wine, config);
    return {chosen, {}, chosen};
}

bool isProtonBuild(const QString &folder) {
    const std::optional<VdfNode> tool = readVdfFile(folder + QStringLiteral("/toolmanifest.vdf"));
    const VdfNode *manifest = tool ? tool->find(u"manifest") : nullptr;
    return manifest &&
           (manifest->text(u"compatmanager_layer_name").contains(QLatin1String("proton")) ||
            manifest->text(u"commandline").contains(QLatin1String("proton")));
}

// A runner's Wine: bin/wine, below dist/ or files/ for one whose toolmanifest.vdf says it
// is built on Proton.
QString runnerFolderWine(const QString &folder) {
    if (isProtonBuild(folder))
        for (const QString &dist : {QStringLiteral("/dist"), QStringLiteral("/files")})
            if (QFileInfo(folder + dist).isDir())
                return folder + dist + QStringLiteral("/bin/wine");
    return folder + QStringLiteral("/bin/wine");
}

// "sys-...": the first wine in PATH; in the Flatpak its own /app/bin/wine, which runs only
// inside it (the player's installation of the Flatpak first, as flatpak run takes it).
std::optional<RunnerWine> systemWine(const Places &places, const Installation &bottles,
                                     const BottleConfig &config) {
    if (!bottles.flatpak) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return std::nullopt;
        return wineItself(wine, config);
    }
    for (const QString &installation : {places.inData(QStringLiteral("flatpak")),
                                        places.inSystem(QStringLiteral("/var/lib/flatpak"))}) {
        if (installation.isEmpty())
            continue;
        const QString bin = installation + QStringLiteral("/app/") + FlatpakId +
                            QStringLiteral("/current/active/files/bin/");
        if (!QFileInfo(bin + QStringLiteral("wine")).isFile())
            continue;
        const QString chosen = wineForArch(bin + QStringLiteral("wine"), config);
        return RunnerWine{QStringLiteral("flatpak"),
                          {QStringLiteral("run"),
                           QStringLiteral("--command=") + QFileInfo(chosen).fileName(), FlatpakId},
                          chosen};
    }
    return std::nullopt;
}

bool isFolderName(const QString &name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

std::optional<RunnerWine> runnerWine(const Places &places, const Installation &bottles,
                                     const BottleConfig &config) {
    if (config.runner.startsWith(QLatin1String("sys-")))
        return systemWine(places, bottles, config);
    if (!isFolderName(config.runner))
        return std::nullopt;
    const QString wine =
        runnerFolderWine(bottles.data + QStringLiteral("/runners/") + config.runner);
    if (!QFileInfo(wine).isFile())
        return std::nullopt;
    return wineItself(wine, config);
}

QString missingRunner(const Installation &bottles, const BottleConfig &config) {
    if (config.runner.startsWith(QLatin1String("sys-")))
        return (bottles.flatpak ? QStringLiteral("the Wine of Bottles' Flatpak, for %1")
                                : QStringLiteral("wine in PATH, for %1"))
            .arg(config.runner);
    if (config.runner.isEmpty())
        return QStringLiteral("a Bottles runner (bottle.yml names none)");
    return QStringLiteral("the Bottles runner %1 (%2)")
        .arg(config.runner, bottles.data + QStringLiteral("/runners/") + config.runner);
}

// Whether the file holds the text, read a megabyte at a time.
bool fileMentions(const QString &path, const QByteArray &text) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > MaxWineserverBytes ||
        !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray carried;
    while (!file.atEnd()) {
        const QByteArray chunk = carried + file.read(1024 * 1024);
        if (chunk.contains(text))
            return true;
        carried = chunk.right(text.size() - 1);
    }
    return false;
}

// ntsync as Bottles takes it: the kernel's device readable, and the wineserver beside the
// Wine built with it (it then names the device).
bool ntsyncWorks(const Places &places, const QString &wine) {
    const QString device = places.inSystem(QStringLiteral("/dev/ntsync"));
    return !device.isEmpty() && QFileInfo(device).isReadable() &&
           fileMentions(QFileInfo(wine).absolutePath() + QStringLiteral("/wineserver"),
                        QByteArrayLiteral("/dev/ntsync"));
}

// The variable of Parameters: sync; ntsync that cannot be had falls back to fsync.
QString syncVariable(const QString &sync, const Places &places, const QString &wine) {
    if (sync == QLatin1String("esync"))
        return QStringLiteral("WINEESYNC");
    if (sync == QLatin1String("fsync"))
        return QStringLiteral("WINEFSYNC");
    if (sync == QLatin1String("ntsync"))
        return ntsyncWorks(places, wine) ? QStringLiteral("WINENTSYNC")
                                         : QStringLiteral("WINEFSYNC");
    return {};
}

// Bottles sets its own variables only where the bottle's do not.
void setUnlessSet(Variables &variables, const QString &name, const QString &value) {
    for (const auto &variable : std::as_const(variables))
        if (variable.first == name)
            return;
    variables.append({name, value});
}

// DLL_Overrides go after a WINEDLLOVERRIDES of the bottle's variables.
void addDllOverrides(Variables &variables, const Variables &overrides) {
    if (overrides.isEmpty())
        return;
    QStringList modes;
    for (const auto &[dll, mode] : overrides)
        modes << dll + QLatin1Char('=') + mode;
    const QString joined = modes.join(QLatin1Char(';'));
    for (auto &variable : variables)
        if (variable.first == QLatin1String("WINEDLLOVERRIDES")) {
            variable.second += QLatin1Char(';') + joined;
            return;
        }
    variables.append({QStringLiteral("WINEDLLOVERRIDES"), joined});
}

// What Bottles sets for every start in the bottle that changes what runs: the bottle's
// own variables (WINEPREFIX stays the bottle), its language, its sync, its DLL overrides.
Variables startVariables(const BottleConfig &config, const Places &places, const QString &wine) {
    Variables variables;
    for (const auto &variable : config.environmentVariables)
        if (variable.first != QLatin1String("WINEPREFIX"))
            variables.append(variable);
    if (config.language != QLatin1String("sys"))
        setUnlessSet(variables, QStringLiteral("LC_ALL"),
                     config.language.contains(QLatin1Char('.'))
                         ? config.language
                         : config.language + QStringLiteral(".UTF-8"));
    if (const QString sync = syncVariable(config.sync, places, wine); !sync.isEmpty())
        setUnlessSet(variables, sync, QStringLiteral("1"));
    addDllOverrides(variables, config.dllOverrides);
    return variables;
}

Start bottleStart(const Places &places, const Installation &bottles, const BottleConfig &config,
                  const QString &folder) {
    const std::optional<RunnerWine> wine = runnerWine(places, bottles, config);
    if (!wine)
        return {Start::Way::Unavailable, {}, {}, folder, {}, missingRunner(bottles, config)};
    return {Start::Way::Wine, wine->program, wine->words, folder,
            startVariables(config, places, wine->binary)};
}

QString bottleFolder(const QString &bottlesFolder, const BottleConfig &config) {
    if (config.customPath)
        return QDir::isAbsolutePath(config.path) ? QDir::cleanPath(config.path) : QString();
    if (config.path.isEmpty() || QDir::isAbsolutePath(config.path))
        return {};
    return QDir::cleanPath(bottlesFolder + QLatin1Char('/') + config.path);
}

// The file a program names: an absolute path anywhere, or a drive path inside the bottle
// (C: its drive_c, other letters through its dosdevices).
std::optional<QString> programFile(const QString &path, const QString &bottle) {
    if (!isDrivePath(path))
        return fileOnDisk(path);
    const std::optional<QString> file = fileInPrefix(path, bottle);
    if (!file || !QFileInfo(*file).isFile())
        return std::nullopt;
    return QFileInfo(*file).canonicalFilePath();
}

Finds findsOf(const Places &places, const Installation &bottles, const QString &bottlesFolder,
              const BottleConfig &config) {
    const QString folder = bottleFolder(bottlesFolder, config);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QString label = QStringLiteral("Bottles: ") + config.name;
    const Origin origin{label, label};
    const Start start = bottleStart(places, bottles, config, folder);
    Finds finds;
    finds.folders << OwnedFolder{folder, origin, start, true};
    for (const BottleProgram &program : config.programs) {
        const std::optional<QString> exe = programFile(program.path, folder);
        if (!exe)
            continue;
        if (const KnownGame *game = gameOfExecutable(*exe, {}, Binary::Windows))
            if (const int field = fieldOfExecutable(*game, *exe))
                finds.games << FoundGame{field, *exe, origin, start};
    }
    return finds;
}

// The bottle.yml of an entry of the bottles folder: its own, or for a bottle kept
// elsewhere the one in the folder that its placeholder.yml names.
std::optional<QString> bottleFileOf(const QString &entry) {
    const QString placeholder = entry + QStringLiteral("/placeholder.yml");
    if (!QFileInfo::exists(placeholder))
        return entry + QStringLiteral("/bottle.yml");
    const std::optional<QByteArray> bytes = readRecord(placeholder);
    const std::optional<QString> path = bytes ? parseBottlePlaceholder(*bytes) : std::nullopt;
    if (!path || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    return QDir::cleanPath(*path) + QStringLiteral("/bottle.yml");
}

Finds findsIn(const Places &places, const Installation &bottles) {
    const QString bottlesFolder = bottles.data + QStringLiteral("/bottles");
    const QStringList names =
        QDir(bottlesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    Finds finds;
    for (const QString &name : names.mid(0, MaxBottles)) {
        const std::optional<QString> file = bottleFileOf(bottlesFolder + QLatin1Char('/') + name);
        const std::optional<QByteArray> bytes = file ? readRecord(*file) : std::nullopt;
        if (const std::optional<BottleConfig> config =
                bytes ? parseBottleConfig(*bytes) : std::nullopt)
            finds.append(findsOf(places, bottles, bottlesFolder, *config));
    }
    return finds;
}

} // namespace

Finds findBottlesGames(const Places &places) {
    Finds finds;
    for (const Installation &bottles : installationsOf(places))
        finds.append(findsIn(places, bottles));
    return finds;
}

} // namespace vorbix::games
