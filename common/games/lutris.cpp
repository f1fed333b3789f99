#include "common/games/lutris.h"

#include "common/games/launcher_files.h"
#include "common/games/launcher_yaml.h"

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

// Where one install of Lutris keeps its records.
struct LutrisPlace {
    QString data;   // pga.db, runners/wine/<version>/
    QString config; // games/<configpath>.yml
};

struct GameRow {
    QString name;
    QString runner;
    QString configPath;
    QString directory;
};

LutrisPlace placeOf(const Places &places, const QString &data, const QString &config) {
    const QString configFolder = places.inHome(config);
    return {places.inHome(data),
            QFileInfo(configFolder).isDir() ? configFolder : places.inHome(data)};
}

QList<LutrisPlace> lutrisPlaces(const Places &places) {
    return {
        placeOf(places, QStringLiteral(".local/share/lutris"), QStringLiteral(".config/lutris")),
        placeOf(places, QStringLiteral(".var/app/net.lutris.Lutris/data/lutris"),
                QStringLiteral(".var/app/net.lutris.Lutris/config/lutris"))};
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
    if (!query.exec(QStringLiteral("SELECT name, runner, configpath, directory FROM games "
                                   "WHERE installed = 1 ORDER BY id LIMIT %1")
                        .arg(MaxGames)))
        return std::nullopt;
    QList<GameRow> rows;
    while (query.next())
        rows << GameRow{query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString(), query.value(3).toString()};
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

// The config path names a file in Lutris's games folder, never anything beyond it.
std::optional<LutrisGameConfig> configOf(const LutrisPlace &place, const GameRow &row) {
    if (row.configPath.isEmpty() || row.configPath.contains(QLatin1Char('/')))
        return std::nullopt;
    const std::optional<QByteArray> bytes = readRecord(place.config + QStringLiteral("/games/") +
                                                       row.configPath + QStringLiteral(".yml"));
    return bytes ? parseLutrisGameConfig(*bytes) : std::nullopt;
}

// A Wine build Lutris downloaded; the player's own Wine for none or one that is gone.
QString wineProgram(const LutrisPlace &place, const QString &version) {
    if (version.isEmpty() || version.contains(QLatin1Char('/')))
        return {};
    const QString wine =
        place.data + QStringLiteral("/runners/wine/") + version + QStringLiteral("/bin/wine");
    return QFileInfo(wine).isFile() ? wine : QString();
}

// Lutris takes a relative path from the game's directory.
QString absoluteIn(const QString &folder, const QString &path) {
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    return QDir::cleanPath(folder + QLatin1Char('/') + path);
}

// One installed game: its executable if it is a known game, and its prefix.
Finds findsOf(const LutrisPlace &place, const GameRow &row) {
    const bool wine = row.runner == QLatin1String("wine");
    if (!wine && row.runner != QLatin1String("linux"))
        return {};
    const std::optional<LutrisGameConfig> config = configOf(place, row);
    if (!config)
        return {};
    const QString directory = QDir::cleanPath(row.directory);
    const Origin origin{QStringLiteral("Lutris: ") + row.name,
                        QStringLiteral("Lutris: ") + row.name};
    Start start;
    Finds finds;
    if (wine) {
        const QString prefix =
            absoluteIn(directory, config->prefix.isEmpty() ? directory : config->prefix);
        if (prefix.isEmpty() || !QFileInfo(prefix).isDir())
            return {};
        start = {Start::Way::Wine, wineProgram(place, config->wineVersion), {}, prefix, {}};
        finds.folders << OwnedFolder{prefix, origin, start, true};
    }
    const Binary binary = wine ? Binary::Windows : Binary::Native;
    const std::optional<QString> exe = fileOnDisk(absoluteIn(directory, config->exe));
    if (!exe || (!wine && !QFileInfo(*exe).isExecutable()))
        return finds;
    if (const KnownGame *game = gameOfExecutable(*exe, directory, binary))
        if (const int field = fieldOfExecutable(*game, *exe))
            finds.games << FoundGame{field, *exe, origin, start};
    return finds;
}

} // namespace

std::optional<Finds> findLutrisGames(const Places &places) {
    Finds finds;
    for (const LutrisPlace &place : lutrisPlaces(places)) {
        const std::optional<QList<GameRow>> rows =
            installedGames(place.data + QStringLiteral("/pga.db"));
        if (!rows)
            return std::nullopt;
        for (const GameRow &row : *rows)
            finds.append(findsOf(place, row));
    }
    return finds;
}

} // namespace vorbix::games
