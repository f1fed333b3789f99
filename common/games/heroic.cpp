#include "common/games/heroic.h"

#include "common/games/launcher_files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorbix::games {

namespace {

const QStringList &heroicFolders() {
    static const QStringList folders{
        QStringLiteral(".config/heroic"),
        QStringLiteral(".var/app/com.heroicgameslauncher.hgl/config/heroic")};
    return folders;
}

std::optional<QJsonObject> jsonObjectIn(const QString &file) {
    const std::optional<QByteArray> bytes = readRecord(file);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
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

// How Heroic starts a Windows game, from GamesConfig/<appName>.json.
std::optional<Start> windowsStart(const QString &heroic, const QString &appName) {
    const std::optional<QJsonObject> config =
        jsonObjectIn(heroic + QStringLiteral("/GamesConfig/") + appName + QStringLiteral(".json"));
    if (!config)
        return std::nullopt;
    const QJsonObject settings = config->value(appName).toObject();
    const QString winePrefix =
        QDir::cleanPath(settings.value(QStringLiteral("winePrefix")).toString());
    if (!QDir::isAbsolutePath(winePrefix))
        return std::nullopt;
    const QJsonObject wine = settings.value(QStringLiteral("wineVersion")).toObject();
    const QString bin = wine.value(QStringLiteral("bin")).toString();
    const bool present = QDir::isAbsolutePath(bin) && QFileInfo(bin).isFile();
    if (wine.value(QStringLiteral("type")).toString() != QLatin1String("proton"))
        return Start{Start::Way::Wine, present ? bin : QString(), {}, winePrefix, {}};
    const QString prefix = winePrefix + QStringLiteral("/pfx");
    if (!present)
        return Start{Start::Way::Wine, {}, {}, prefix, {}};
    return Start{Start::Way::Proton,
                 bin,
                 {QStringLiteral("run")},
                 prefix,
                 {{QStringLiteral("STEAM_COMPAT_DATA_PATH"), winePrefix},
                  {QStringLiteral("STEAM_COMPAT_CLIENT_INSTALL_PATH"), QString()}}};
}

// An install whose game is not known still owns its folders: a file the player chooses
// there starts as Heroic starts it.
Finds findsOf(const QString &heroic, const QJsonObject &entry) {
    const QString installPath =
        QDir::cleanPath(entry.value(QStringLiteral("install_path")).toString());
    const QString appName = entry.value(QStringLiteral("appName")).toString();
    if (!QDir::isAbsolutePath(installPath) || !QFileInfo(installPath).isDir() ||
        appName.isEmpty() || appName.contains(QLatin1Char('/')) ||
        entry.value(QStringLiteral("is_dlc")).toBool())
        return {};
    const QString platform = entry.value(QStringLiteral("platform")).toString();
    const bool native = platform == QLatin1String("linux");
    if (!native && platform != QLatin1String("windows"))
        return {};
    const std::optional<Start> start = native ? Start{} : windowsStart(heroic, appName);
    if (!start)
        return {};
    const Install install = installIn(installPath, native ? Binary::Native : Binary::Windows);
    const QString label =
        install.game ? QStringLiteral("Heroic: ") + install.game->title : QStringLiteral("Heroic");
    const Origin origin{label, label};
    Finds finds;
    if (const int field = install.game ? fieldOfExecutable(*install.game, install.executable) : 0)
        finds.games << FoundGame{field, install.executable, origin, *start};
    finds.folders << OwnedFolder{installPath, origin, *start, false};
    if (!native && QFileInfo(start->winePrefix).isDir())
        finds.folders << OwnedFolder{start->winePrefix, origin, *start, true};
    return finds;
}

} // namespace

Finds findHeroicGames(const Places &places) {
    Finds finds;
    for (const QString &folder : heroicFolders()) {
        const QString heroic = places.inHome(folder);
        const std::optional<QJsonObject> installed =
            jsonObjectIn(heroic + QStringLiteral("/gog_store/installed.json"));
        if (!installed)
            continue;
        for (const QJsonValue entry : installed->value(QStringLiteral("installed")).toArray())
            finds.append(findsOf(heroic, entry.toObject()));
    }
    return finds;
}

} // namespace vorbix::games
