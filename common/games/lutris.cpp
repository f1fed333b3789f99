#include "common/games/lutris.h"

#include "common/games/launcher_files.h"
#include "common/games/launcher_yaml.h"
#include "common/games/lutris_wine.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace vorbix::games {

namespace {

// A game database larger than this is no player's: refused unread.
constexpr qint64 MaxDatabaseBytes = 64 * 1024 * 1024;
constexpr int MaxGames = 10000;

// What Lutris's configurations say for "no version chosen": its default.
const QString GeProtonLatest = QStringLiteral("ge-proton");

struct GameRow {
    QString name;
    QString runner;
    QString configPath;
    QString directory;
    QString service;
    QString serviceId;
};

// Lutris keeps its settings in its config folder where that exists, else beside its data.
LutrisInstall installOf(const QString &data, const QString &config, bool flatpak) {
    return {data, QFileInfo(config).isDir() ? config : data, flatpak};
}

QList<LutrisInstall> lutrisInstalls(const Places &places) {
    return {installOf(places.inData(QStringLiteral("lutris")),
                      places.inConfig(QStringLiteral("lutris")), false),
            installOf(places.inHome(QStringLiteral(".var/app/net.lutris.Lutris/data/lutris")),
                      places.inHome(QStringLiteral(".var/app/net.lutris.Lutris/config/lutris")),
                      true)};
}

QString uniqueConnectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("vorbix-lutris-%1").arg(next++);
}

// Read-only, and a database that Lutris holds locked gives up after a while instead of
// holding the caller; empty when it could not be read.
std::optional<QList<GameRow>> queryInstalledGames(QSqlDatabase database) {
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=500"));
    if (!database.open())
        return std::nullopt;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT name, runner, configpath, directory, service, "
                                   "service_id FROM games WHERE installed = 1 ORDER BY id "
                                   "LIMIT %1")
                        .arg(MaxGames)))
        return std::nullopt;
    QList<GameRow> rows;
    while (query.next())
        rows << GameRow{query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString(), query.value(3).toString(),
                        query.value(4).toString(), query.value(5).toString()};
    // A database cut short or corrupt fails part way: none of it counts.
    if (query.lastError().isValid())
        return std::nullopt;
    return rows;
}

// No database is no games; one that cannot be read now is none known.
std::optional<QList<GameRow>> installedGames(const QString &databaseFile) {
    const QFileInfo info(databaseFile);
    if (!info.isFile() || info.size() > MaxDatabaseBytes)
        return QList<GameRow>();
    const QString connection = uniqueConnectionName();
    std::optional<QList<GameRow>> rows;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(databaseFile);
        rows = queryInstalledGames(database);
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

std::optional<LutrisConfig> configIn(const QString &file) {
    const std::optional<QByteArray> bytes = readRecord(file);
    return bytes ? parseLutrisConfig(*bytes) : std::nullopt;
}

// A game's settings at the levels Lutris merges: system.yml, its runner's
// runners/<runner>.yml, its own games/<configpath>.yml, each later one winning.
struct GameSettings {
    LutrisConfig game;
    LutrisConfig runner;
    QList<QPair<QString, QString>> environment;
};

void addVariables(QList<QPair<QString, QString>> &environment,
                  const QList<QPair<QString, QString>> &more) {
    for (const auto &[name, value] : more)
        if (!name.isEmpty() && !name.contains(QLatin1Char('=')))
            setVariable(environment, name, value);
}

// The config path names a file in Lutris's games folder, never anything beyond it; a
// runner or system file that cannot be read counts as empty, as for Lutris.
std::optional<GameSettings> settingsOf(const LutrisInstall &lutris, const GameRow &row) {
    if (row.configPath.isEmpty() || row.configPath.contains(QLatin1Char('/')))
        return std::nullopt;
    const std::optional<LutrisConfig> game = configIn(lutris.config + QStringLiteral("/games/") +
                                                      row.configPath + QStringLiteral(".yml"));
    if (!game)
        return std::nullopt;
    const LutrisConfig runner =
        configIn(lutris.config + QStringLiteral("/runners/") + row.runner + QStringLiteral(".yml"))
            .value_or(LutrisConfig{});
    const LutrisConfig system =
        configIn(lutris.config + QStringLiteral("/system.yml")).value_or(LutrisConfig{});
    GameSettings settings{*game, runner, {}};
    for (const LutrisConfig *level : {&system, &runner, &*game})
        addVariables(settings.environment, level->environment);
    return settings;
}

// The game's own version, else its runner's; "ge-proton" at either level counts as none.
QString wineVersionOf(const GameSettings &settings) {
    for (const LutrisConfig *level : {&settings.game, &settings.runner})
        if (!level->wineVersion.isEmpty() && level->wineVersion != GeProtonLatest)
            return level->wineVersion;
    return {};
}

QString absoluteIn(const QString &folder, const QString &path) {
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    return QDir::cleanPath(folder + QLatin1Char('/') + path);
}

// A path as Lutris takes it: ~ for the home folder, $GAMEDIR (which its installers stand
// for the game's directory) for that directory, and a relative one below the directory.
QString resolved(const QString &path, const QString &directory, const QString &home) {
    const auto startsWithWord = [&path](const QString &word) {
        return path == word || path.startsWith(word + QLatin1Char('/'));
    };
    if (startsWithWord(QStringLiteral("~")))
        return QDir::cleanPath(home + path.mid(1));
    if (startsWithWord(QStringLiteral("$GAMEDIR")))
        return QDir::isAbsolutePath(directory) ? QDir::cleanPath(directory + path.mid(8))
                                               : QString();
    return absoluteIn(directory, path);
}

bool isPrefix(const QString &folder) {
    return QFileInfo(folder + QStringLiteral("/drive_c")).isDir() &&
           QFileInfo::exists(folder + QStringLiteral("/user.reg"));
}

// Lutris's guess for a game without a prefix: the nearest folder above the executable
// that is a prefix, or that holds one named prefix or pfx.
QString prefixAbove(const QString &executable) {
    QString folder = executable;
    while (QDir::isAbsolutePath(folder) && folder != QLatin1String("/")) {
        folder = QFileInfo(folder).path();
        for (const QString &candidate :
             {folder, folder + QStringLiteral("/prefix"), folder + QStringLiteral("/pfx")})
            if (isPrefix(candidate))
                return QDir::cleanPath(candidate);
    }
    return {};
}

// game: prefix, else WINEPREFIX, else the prefix above the executable; empty: Wine's own.
QString prefixOf(const Places &places, const GameSettings &settings, const QString &directory,
                 const QString &executable) {
    if (!settings.game.prefix.isEmpty())
        return resolved(settings.game.prefix, directory, places.home);
    if (!places.winePrefix.isEmpty())
        return QDir::cleanPath(places.winePrefix);
    return prefixAbove(executable);
}

LutrisWineGame wineGameOf(const GameSettings &settings, const QString &prefix, const GameRow &row) {
    const QString &custom = settings.game.customWinePath.isEmpty() ? settings.runner.customWinePath
                                                                   : settings.game.customWinePath;
    return {wineVersionOf(settings), custom, prefix, settings.game.arch, row.service, row.serviceId,
            settings.environment};
}

// A folder that holds the home folder (a game "installed" in ~) would claim every file
// the player has.
bool ownable(const QString &folder, const Places &places) {
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return false;
    const QString withSlash =
        folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return !(places.home + QLatin1Char('/')).startsWith(withSlash);
}

// A native build is known by its executable; a start script (GOG's Linux builds) by the
// one known game whose native executables lie in the game's directory beside it.
const KnownGame *nativeGameOf(const QString &executable, const QString &directory) {
    if (const KnownGame *game = gameOfExecutable(executable, directory, Binary::Native))
        return game;
    if (directory.isEmpty() || !executable.startsWith(directory + QLatin1Char('/')))
        return nullptr;
    const KnownGame *found = nullptr;
    for (const KnownGame &game : knownGames())
        for (const QString &relative : game.nativeExecutables) {
            const std::optional<QString> file = fileOnDisk(directory + QLatin1Char('/') + relative);
            if (!file || !QFileInfo(*file).isExecutable())
                continue;
            if (found && found != &game)
                return nullptr;
            found = &game;
        }
    return found;
}

// One installed game: its executable if it is a known game, its prefix and its directory.
Finds findsOf(const Places &places, const LutrisInstall &lutris, const GameRow &row) {
    const bool wine = row.runner == QLatin1String("wine");
    if (!wine && row.runner != QLatin1String("linux"))
        return {};
    const std::optional<GameSettings> settings = settingsOf(lutris, row);
    if (!settings)
        return {};
    const QString directory = resolved(row.directory, {}, places.home);
    const QString path = resolved(settings->game.exe, directory, places.home);
    const std::optional<QString> exe = path.isEmpty() ? std::nullopt : fileOnDisk(path);
    const Origin origin{QStringLiteral("Lutris: ") + row.name,
                        QStringLiteral("Lutris: ") + row.name};
    Finds finds;
    Start start{Start::Way::Native, {}, {}, {}, settings->environment};
    QString prefix;
    if (wine) {
        prefix = prefixOf(places, *settings, directory, exe.value_or(path));
        start = lutrisWineStart(places, lutris, wineGameOf(*settings, prefix, row));
        if (ownable(prefix, places))
            finds.folders << OwnedFolder{prefix, origin, start, true};
    }
    if (directory != prefix && ownable(directory, places))
        finds.folders << OwnedFolder{directory, origin, start, false};
    if (!exe || (!wine && !QFileInfo(*exe).isExecutable()))
        return finds;
    const KnownGame *game =
        wine ? gameOfExecutable(*exe, directory, Binary::Windows) : nativeGameOf(*exe, directory);
    if (const int field = game ? fieldOfExecutable(*game, *exe) : 0)
        finds.games << FoundGame{field, *exe, origin, start};
    return finds;
}

} // namespace

std::optional<Finds> findLutrisGames(const Places &places) {
    Finds finds;
    for (const LutrisInstall &lutris : lutrisInstalls(places)) {
        const std::optional<QList<GameRow>> rows =
            installedGames(lutris.data + QStringLiteral("/pga.db"));
        if (!rows)
            return std::nullopt;
        for (const GameRow &row : *rows)
            finds.append(findsOf(places, lutris, row));
    }
    return finds;
}

} // namespace vorbix::games
