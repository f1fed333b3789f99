#include "common/games/heroic.h"

#include "common/games/launcher_files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace vorbix::games {

namespace {

using Variables = QList<QPair<QString, QString>>;

const QString FlatpakApp = QStringLiteral(".var/app/com.heroicgameslauncher.hgl");

// One Heroic: its config folder, and what it calls its flatpakHome (XDG_DATA_HOME with its
// first "/data" cut out, else the home), where it has Proton look for Steam.
struct HeroicPlace {
    QString config;
    QString flatpakHome;
    bool flatpak = false;
};

QString flatpakHomeOf(QString dataHome, const QString &home) {
    if (const qsizetype data = dataHome.indexOf(QLatin1String("/data")); data >= 0)
        dataHome.remove(data, 5);
    return dataHome.isEmpty() ? home : dataHome;
}

// Heroic itself, then its Flatpak, whose sandbox has XDG_DATA_HOME in the app's folder.
QList<HeroicPlace> heroicPlaces(const Places &places) {
    return {{places.inConfig(QStringLiteral("heroic")), flatpakHomeOf(places.dataHome, places.home),
             false},
            {places.inHome(FlatpakApp + QStringLiteral("/config/heroic")),
             flatpakHomeOf(places.inHome(FlatpakApp + QStringLiteral("/data")), places.home),
             true}};
}

// The keys a game's settings take from config.json's defaultSettings where they lack them.
const QStringList &inheritedKeys() {
    static const QStringList keys{QStringLiteral("winePrefix"), QStringLiteral("wineVersion"),
                                  QStringLiteral("enableEsync"), QStringLiteral("enableFsync"),
                                  QStringLiteral("enviromentOptions")};
    return keys;
}

// Heroic makes the first "~" of a prefix the home, wherever it stands.
QString withHome(QString prefix, const QString &home) {
    const qsizetype tilde = prefix.indexOf(QLatin1Char('~'));
    return tilde < 0 ? prefix : prefix.replace(tilde, 1, home);
}

HeroicWine wineOf(const QJsonValue &value) {
    const QJsonObject wine = value.toObject();
    QString bin = wine.value(QLatin1String("bin")).toString();
    // The settings of older versions hold the program in single quotes.
    if (bin.startsWith(QLatin1Char('\'')) && bin.endsWith(QLatin1Char('\'')))
        bin.remove(QLatin1Char('\''));
    return {bin, wine.value(QLatin1String("name")).toString(),
            wine.value(QLatin1String("type")).toString()};
}

Variables environmentOf(const QJsonValue &value) {
    Variables variables;
    for (const QJsonValue option : value.toArray()) {
        const QString name = option[QLatin1String("key")].toString();
        const QJsonValue text = option[QLatin1String("value")];
        if (!name.isEmpty() && !name.contains(QLatin1Char('=')) && !name.contains(QChar()) &&
            text.isString() && !text.toString().contains(QChar()))
            variables << qMakePair(name, text.toString());
    }
    return variables;
}

// Heroic takes the quotes off a value that stands in them, every one at either end.
QString unquoted(QString value) {
    if (!value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return value;
    while (value.startsWith(QLatin1Char('"')))
        value.remove(0, 1);
    while (value.endsWith(QLatin1Char('"')))
        value.chop(1);
    return value;
}

// Heroic gathers the variables in one object: a name set again keeps its place.
void set(Variables &variables, const QString &name, const QString &value) {
    for (auto &variable : variables)
        if (variable.first == name) {
            variable.second = value;
            return;
        }
    variables << qMakePair(name, value);
}

QString take(Variables &variables, const QString &name) {
    for (qsizetype i = 0; i < variables.size(); ++i)
        if (variables[i].first == name)
            return variables.takeAt(i).second;
    return {};
}

// Heroic turns the menu entries Wine would write off, after the player's own overrides.
void addDllOverrides(Variables &variables, const Variables &players) {
    const QString off = QStringLiteral("winemenubuilder.exe=d");
    for (const auto &[name, value] : players)
        if (name.compare(QLatin1String("WINEDLLOVERRIDES"), Qt::CaseInsensitive) == 0) {
            set(variables, name, value + QLatin1Char(';') + off);
            return;
        }
    set(variables, QStringLiteral("WINEDLLOVERRIDES"), off);
}

// Wine's esync and fsync: set for a Wine build where on, turned off for Proton where off.
struct SyncVariable {
    bool HeroicSettings::*on;
    const char *wine;
    const char *proton;
};
constexpr SyncVariable SyncVariables[] = {
    {&HeroicSettings::esync, "WINEESYNC", "PROTON_NO_ESYNC"},
    {&HeroicSettings::fsync, "WINEFSYNC", "PROTON_NO_FSYNC"},
};

// umu-run on Heroic's PATH (the Flatpak's sandbox has its own), else the one it downloads.
QString umuOf(const HeroicPlace &heroic) {
    if (!heroic.flatpak)
        if (QString onPath = QStandardPaths::findExecutable(QStringLiteral("umu-run"));
            !onPath.isEmpty())
            return onPath;
    const QString own = heroic.config + QStringLiteral("/tools/runtimes/umu/umu_run.py");
    return QFileInfo::exists(own) ? own : QString();
}

// The game's id in the umu database, as Heroic keeps it from its last question there; with
// none, Heroic would ask the database online, and we do not.
QString umuIdOf(const HeroicPlace &heroic, const QString &appName) {
    const std::optional<QByteArray> bytes =
        readRecord(heroic.config + QStringLiteral("/store_cache/umu.json"));
    if (!bytes)
        return {};
    const QJsonObject cache = QJsonDocument::fromJson(*bytes).object();
    const QString key = QStringLiteral("gog_") + appName;
    return cache.value(QLatin1String("__timestamp")).toObject().contains(key)
               ? cache.value(key).toString()
               : QString();
}

Start unavailable(const QString &missing) {
    return {Start::Way::Unavailable, {}, {}, {}, {}, missing};
}

QString missingWine(const HeroicWine &wine) {
    QString text = QStringLiteral("Heroic's ") +
                   (wine.name.isEmpty() ? QStringLiteral("default Wine") : wine.name);
    return wine.bin.isEmpty() ? text : text + QStringLiteral(" (") + wine.bin + QLatin1Char(')');
}

// The variables Heroic sets for a Windows game, WINEPREFIX among them.
Variables variablesOf(const HeroicPlace &heroic, const HeroicInstall &install,
                      const HeroicSettings &settings, const QString &prefix) {
    const bool proton = settings.wine.type == QLatin1String("proton");
    Variables variables{{QStringLiteral("GAMEID"), QStringLiteral("umu-0")},
                        {QStringLiteral("STORE"), QStringLiteral("gog")},
                        {QStringLiteral("STEAM_COMPAT_INSTALL_PATH"), install.installPath}};
    for (const auto &[name, value] : settings.environment)
        set(variables, name, unquoted(value));
    if (proton) {
        set(variables, QStringLiteral("STEAM_COMPAT_CLIENT_INSTALL_PATH"),
            heroic.flatpakHome + QStringLiteral("/.steam/steam"));
        set(variables, QStringLiteral("WINEPREFIX"), prefix);
        set(variables, QStringLiteral("STEAM_COMPAT_DATA_PATH"), prefix);
        set(variables, QStringLiteral("PROTONPATH"), QFileInfo(settings.wine.bin).path());
    } else {
        set(variables, QStringLiteral("WINEPREFIX"), prefix);
        addDllOverrides(variables, settings.environment);
    }
    for (const SyncVariable &sync : SyncVariables)
        if (settings.*sync.on != proton)
            set(variables, QLatin1String(proton ? sync.proton : sync.wine), QStringLiteral("1"));
    if (proton) {
        // Else GE-Proton guesses a Steam app id from the prefix's path.
        set(variables, QStringLiteral("STEAM_COMPAT_APP_ID"), QStringLiteral("0"));
        set(variables, QStringLiteral("SteamAppId"), QStringLiteral("0"));
        set(variables, QStringLiteral("SteamGameId"),
            QStringLiteral("heroic-") + QFileInfo(install.installPath).fileName());
    }
    return variables;
}

// How Heroic's GOG launch starts a Windows game: gogdl with "--wine <bin>", or with
// "--no-wine --wrapper" and either umu-run or "<proton> waitforexitandrun".
Start windowsStart(const HeroicPlace &heroic, const HeroicInstall &install,
                   const HeroicSettings &settings) {
    const HeroicWine &wine = settings.wine;
    const bool proton = wine.type == QLatin1String("proton");
    if (!QDir::isAbsolutePath(wine.bin) || !QFileInfo(wine.bin).isFile() ||
        (!proton && wine.type != QLatin1String("wine")))
        return unavailable(missingWine(wine));
    if (!QDir::isAbsolutePath(settings.winePrefix))
        return unavailable(settings.winePrefix.isEmpty()
                               ? QStringLiteral("Heroic's default Wine prefix")
                               : QStringLiteral("Heroic's Wine prefix ") + settings.winePrefix);
    Variables variables =
        variablesOf(heroic, install, settings, QDir::cleanPath(settings.winePrefix));
    const QString umu = proton && !settings.disableUmu ? umuOf(heroic) : QString();
    if (const QString id = umu.isEmpty() ? QString() : umuIdOf(heroic, install.appName);
        !id.isEmpty())
        set(variables, QStringLiteral("GAMEID"), id);
    const QString winePrefix = take(variables, QStringLiteral("WINEPREFIX"));
    if (!umu.isEmpty())
        return {Start::Way::Umu, umu, {}, winePrefix, variables};
    if (proton)
        return {Start::Way::Proton,
                wine.bin,
                {QStringLiteral("waitforexitandrun")},
                winePrefix,
                variables};
    return {Start::Way::Wine, wine.bin, {}, winePrefix, variables};
}

// Where Wine keeps the prefix's files: for Proton its "pfx" folder, unless umu made that a
// link back to the prefix itself.
QString wineFilesOf(const HeroicSettings &settings) {
    const QString prefix = QDir::cleanPath(settings.winePrefix);
    if (settings.wine.type != QLatin1String("proton"))
        return prefix;
    const QFileInfo pfx(prefix + QStringLiteral("/pfx"));
    return pfx.isDir() && !pfx.isSymLink() ? pfx.filePath() : prefix;
}

// A game without a settings file of its own takes the defaults; one that is there but
// cannot be read is not started.
std::optional<HeroicSettings> settingsOf(const HeroicPlace &heroic, const QString &appName,
                                         const QByteArray &configJson, const QString &home) {
    const QString file =
        heroic.config + QStringLiteral("/GamesConfig/") + appName + QStringLiteral(".json");
    if (!QFileInfo::exists(file))
        return parseHeroicSettings(std::nullopt, configJson, appName, home);
    const std::optional<QByteArray> gamesConfig = readRecord(file);
    if (!gamesConfig)
        return std::nullopt;
    return parseHeroicSettings(gamesConfig, configJson, appName, home);
}

struct Install {
    const KnownGame *game = nullptr;
    QString executable;
};

// The first known game with an executable in the folder, its preferred one first.
Install installIn(const QString &folder, Binary binary) {
    for (const KnownGame &game : knownGames())
        for (const QString &relative :
             binary == Binary::Windows ? game.windowsExecutables : game.nativeExecutables)
            if (const std::optional<QString> file =
                    fileOnDisk(folder + QLatin1Char('/') + relative))
                if (binary == Binary::Windows || QFileInfo(*file).isExecutable())
                    return {&game, *file};
    return {};
}

// An install whose game is not known still owns its folders: a file the player chooses
// there starts as Heroic starts it.
Finds findsOf(const HeroicPlace &heroic, const HeroicInstall &install, const QByteArray &configJson,
              const QString &home) {
    if (!QFileInfo(install.installPath).isDir())
        return {};
    Start start;
    QString wineFiles;
    if (!install.native) {
        const std::optional<HeroicSettings> settings =
            settingsOf(heroic, install.appName, configJson, home);
        if (!settings)
            return {};
        start = windowsStart(heroic, install, *settings);
        if (QDir::isAbsolutePath(settings->winePrefix))
            wineFiles = wineFilesOf(*settings);
    }
    const Install found =
        installIn(install.installPath, install.native ? Binary::Native : Binary::Windows);
    const QString label =
        found.game ? QStringLiteral("Heroic: ") + found.game->title : QStringLiteral("Heroic");
    const Origin origin{label, label};
    Finds finds;
    if (const int field = found.game ? fieldOfExecutable(*found.game, found.executable) : 0)
        finds.games << FoundGame{field, found.executable, origin, start};
    finds.folders << OwnedFolder{install.installPath, origin, start, false};
    if (!wineFiles.isEmpty() && QFileInfo(wineFiles).isDir())
        finds.folders << OwnedFolder{wineFiles, origin, start, true};
    return finds;
}

} // namespace

QList<HeroicInstall> parseHeroicInstalls(const QByteArray &installedJson) {
    QList<HeroicInstall> installs;
    const QJsonArray entries =
        QJsonDocument::fromJson(installedJson).object().value(QLatin1String("installed")).toArray();
    for (const QJsonValue value : entries) {
        const QJsonObject entry = value.toObject();
        const QString platform = entry.value(QLatin1String("platform")).toString();
        const QString path = QDir::cleanPath(entry.value(QLatin1String("install_path")).toString());
        const QString appName = entry.value(QLatin1String("appName")).toString();
        if ((platform == QLatin1String("windows") || platform == QLatin1String("linux")) &&
            QDir::isAbsolutePath(path) && !appName.isEmpty() &&
            !appName.contains(QLatin1Char('/')) && !entry.value(QLatin1String("is_dlc")).toBool())
            installs << HeroicInstall{appName, path, platform == QLatin1String("linux")};
    }
    return installs;
}

std::optional<HeroicSettings> parseHeroicSettings(const std::optional<QByteArray> &gamesConfig,
                                                  const QByteArray &configJson,
                                                  const QString &appName, const QString &home) {
    QJsonObject game;
    if (gamesConfig) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*gamesConfig, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        game = document.object().value(appName).toObject();
    }
    const QJsonObject defaults = QJsonDocument::fromJson(configJson)
                                     .object()
                                     .value(QLatin1String("defaultSettings"))
                                     .toObject();
    QJsonObject settings;
    for (const QString &key : inheritedKeys())
        if (defaults.contains(key))
            settings.insert(key, defaults.value(key));
    for (auto key = game.constBegin(); key != game.constEnd(); ++key)
        settings.insert(key.key(), key.value());
    return HeroicSettings{withHome(settings.value(QLatin1String("winePrefix")).toString(), home),
                          wineOf(settings.value(QLatin1String("wineVersion"))),
                          settings.value(QLatin1String("enableEsync")).toBool(true),
                          settings.value(QLatin1String("enableFsync")).toBool(true),
                          settings.value(QLatin1String("disableUMU")).toBool(false),
                          environmentOf(settings.value(QLatin1String("enviromentOptions")))};
}

Finds findHeroicGames(const Places &places) {
    Finds finds;
    for (const HeroicPlace &heroic : heroicPlaces(places)) {
        const std::optional<QByteArray> installed =
            readRecord(heroic.config + QStringLiteral("/gog_store/installed.json"));
        if (!installed)
            continue;
        const QByteArray configJson =
            readRecord(heroic.config + QStringLiteral("/config.json")).value_or(QByteArray());
        for (const HeroicInstall &install : parseHeroicInstalls(*installed))
            finds.append(findsOf(heroic, install, configJson, places.home));
    }
    return finds;
}

} // namespace vorbix::games
