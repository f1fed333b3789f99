/*
 * Turns the Wine version that a game's Lutris records name into a Start, or into an Unavailable
 * one that says what was wanted. lutrisWineStart takes the branches in a fixed order: no version,
 * a Wine of the system, the custom path, a Proton build, then a plain Wine build in Lutris's own
 * folder. Proton goes through umuStart, which needs umu-run on disk and a prefix that is not
 * 32-bit, and adds umu's variables to a copy of the game's; the other ways pass the game's
 * variables on as they are. The code here launches nothing: it looks at files and describes the
 * start.
 */
#include "common/games/lutris_wine.h"

#include "common/games/launcher_files.h"
#include "common/games/steam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorbix::games {

namespace {

// The Wines of the system that Lutris offers among its versions, at fixed places.
struct SystemWine {
    const char *version;
    const char *program;
};

// Matched by the exact version name. The paths are those the player is shown; systemWineNamed
// passes them through inSystem before they are looked for.
constexpr SystemWine systemWines[] = {
    {"winehq-devel", "/opt/wine-devel/bin/wine"},
    {"winehq-staging", "/opt/wine-staging/bin/wine"},
    {"wine-development", "/usr/lib/wine-development/wine"},
};

const QString SystemVersion = QStringLiteral("system");
const QString CustomVersion = QStringLiteral("custom");
const QString DefaultGameId = QStringLiteral("umu-default");

// The text lands in the last field of Start; program, prefix and variables stay empty, so a caller
// must look at the way before it uses them.
Start unavailable(const QString &missing) {
    return {Start::Way::Unavailable, {}, {}, {}, {}, missing};
}

Start wineStart(const QString &program, const LutrisWineGame &game) {
    return {Start::Way::Wine, program, {}, game.prefix, game.environment};
}

// isFile() is needed beside isExecutable(), because a folder normally carries the execute bit as
// well.
bool isExecutableFile(const QString &path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// A variable that is missing and one set to nothing both give an empty string, and the callers
// below take both as not set.
QString variable(const QList<QPair<QString, QString>> &environment, const QString &name) {
    for (const auto &[key, value] : environment)
        if (key == name)
            return value;
    return {};
}

// Where Lutris looks for umu-run: PATH, the system's shares, then its own runtime. The
// Flatpak sees none of the system's folders.
QStringList umuCandidates(const Places &places, const LutrisInstall &lutris) {
    const QStringList entryPoints{QStringLiteral("umu-run"), QStringLiteral("umu_run.py")};
    QStringList candidates;
    if (!lutris.flatpak) {
        // Empty and relative entries of PATH are dropped, as they would depend on the current
        // folder: "/usr/bin::bin" yields only /usr/bin/umu-run.
        for (const QString &folder :
             qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
            if (QDir::isAbsolutePath(folder))
                candidates << places.inSystem(folder + QStringLiteral("/umu-run"));
        // Both names are tried in one folder before the next folder: /usr/local/share/umu/umu-run,
        // /usr/local/share/umu/umu_run.py, then /usr/share/umu/umu-run.
        for (const char *share : {"/usr/local/share", "/usr/share", "/opt"})
            for (const QString &entryPoint : entryPoints)
                candidates << places.inSystem(QString::fromLatin1(share) + QStringLiteral("/umu/") +
                                              entryPoint);
    }
    for (const QString &entryPoint : entryPoints)
        candidates << lutris.data + QStringLiteral("/runtime/umu/") + entryPoint;
    return candidates;
}

QString umuRun(const Places &places, const LutrisInstall &lutris) {
    // The first candidate that can be executed wins, so a umu_run.py without the execute bit is
    // passed over. Empty means there is none.
    for (const QString &candidate : umuCandidates(places, lutris))
        if (isExecutableFile(candidate))
            return candidate;
    return {};
}

// A Proton build as Lutris lists them: a folder of that name with a proton script, in
// Lutris's Wine folder, then in Steam's libraries.
QString protonBuild(const Places &places, const LutrisInstall &lutris, const QString &version) {
    QStringList locations{lutris.data + QStringLiteral("/runners/wine")};
    for (const QString &library : findSteamLibraries(places))
        locations << library + QStringLiteral("/steamapps/common")
                  << library + QStringLiteral("/steamapps");
    for (const QString &location : locations) {
        const QString folder = location + QLatin1Char('/') + version;
        // The proton script tells a Proton build from a plain Wine build, since both kinds lie in
        // runners/wine. A folder without it is left to the last step of lutrisWineStart.
        if (QFileInfo(folder + QStringLiteral("/proton")).isFile())
            return folder;
    }
    return {};
}

// Either of the two folder layouts will do. With neither, lutrisWineStart reports the build as
// unavailable instead of trying it as plain Wine.
bool hasItsWine(const QString &protonBuild) {
    return QFileInfo(protonBuild + QStringLiteral("/files/bin/wine")).isFile() ||
           QFileInfo(protonBuild + QStringLiteral("/dist/bin/wine")).isFile();
}

// Lutris will not start Proton in a 32-bit prefix: one the YAML says is, or, left to
// itself, one whose system.reg says so in its first five lines.
bool inA32BitPrefix(const LutrisWineGame &game) {
    // An arch of win32 or win64 settles the matter without reading the disk; with another value,
    // or none, the prefix's registry decides.
    if (game.arch == QLatin1String("win32"))
        return true;
    if (game.arch == QLatin1String("win64") || game.prefix.isEmpty())
        return false;
    const QString registry = game.prefix + QStringLiteral("/system.reg");
    QFile file(registry);
    // A prefix without a readable system.reg, such as one not created yet, does not count as
    // 32-bit.
    if (!QFileInfo(registry).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Each read stops at 4096 bytes, so an overlong line uses up several of the five. Past the end
    // of the file the reads are empty and match nothing.
    for (int line = 0; line < 5; ++line) {
        const QByteArray text = file.readLine(4096);
        if (text.contains("win64"))
            return false;
        if (text.contains("win32"))
            return true;
    }
    return false;
}

// umu's id of the game, which picks its fixes: UMU_ID from the player's variables, else
// the entry of Lutris's copy of umu's database for the store and id it bought the game
// under.
QString umuGameId(const LutrisInstall &lutris, const LutrisWineGame &game) {
    if (const QString id = variable(game.environment, QStringLiteral("UMU_ID")); !id.isEmpty())
        return id;
    const std::optional<QByteArray> bytes =
        readRecord(lutris.data + QStringLiteral("/runtime/umu-games/umu-games.json"));
    // Without both a store and an id there is nothing to look up, and an empty id could match an
    // entry that has none.
    if (!bytes || game.store.isEmpty() || game.appId.isEmpty())
        return DefaultGameId;
    // Bytes that are not a JSON array give an empty one, so the loop does not run and the default
    // id is returned.
    for (const QJsonValue entry : QJsonDocument::fromJson(*bytes).array()) {
        const QJsonObject known = entry.toObject();
        const QString store = known.value(QStringLiteral("store")).toString();
        // umu's database may write "humble" for the store that the game's record calls
        // "humblebundle", so that pair counts as equal.
        const bool sameStore = store == game.store || (store == QLatin1String("humble") &&
                                                       game.store == QLatin1String("humblebundle"));
        if (!store.isEmpty() && sameStore &&
            known.value(QStringLiteral("appid")).toString() == game.appId)
            return known.value(QStringLiteral("umu_id")).toString();
    }
    return DefaultGameId;
}

// The player's own STORE wins. Otherwise "humblebundle" becomes "humble", "gog" stays "gog", and a
// game without a store gets "none".
QString umuStore(const LutrisWineGame &game) {
    if (const QString store = variable(game.environment, QStringLiteral("STORE")); !store.isEmpty())
        return store;
    if (game.store == QLatin1String("humblebundle"))
        return QStringLiteral("humble");
    return game.store.isEmpty() ? QStringLiteral("none") : game.store;
}

// A Proton build through umu-run, with what Lutris sets for it beside the player's own.
Start umuStart(const Places &places, const LutrisInstall &lutris, const LutrisWineGame &game,
               const QString &protonPath, const QString &version) {
    const QString umu = umuRun(places, lutris);
    const QString through = version + QStringLiteral(" through umu-run");
    if (umu.isEmpty())
        return unavailable(through);
    if (inA32BitPrefix(game))
        return unavailable(through +
                           QStringLiteral(", which Lutris does not run in a 32-bit prefix"));
    // A copy, so the game's own list stays as it was. WINEARCH, PROTONPATH and GAMEID replace what
    // the player set under those names; a STORE of the player's survives because umuStore returns
    // it. To choose the id, the player sets UMU_ID.
    QList<QPair<QString, QString>> environment = game.environment;
    setVariable(environment, QStringLiteral("WINEARCH"), QStringLiteral("win64"));
    setVariable(environment, QStringLiteral("PROTONPATH"), protonPath);
    setVariable(environment, QStringLiteral("GAMEID"), umuGameId(lutris, game));
    setVariable(environment, QStringLiteral("STORE"), umuStore(game));
    return {Start::Way::Umu, umu, {}, game.prefix, environment};
}

// A Wine of the system that the version names: "system" is the wine in PATH.
struct NamedSystemWine {
    QString program; // as a start takes it
    QString place;   // as the player reads it
    // True for the bare name "wine", which is no path and so is not looked for on disk.
    bool inPath = false;
};

std::optional<NamedSystemWine> systemWineNamed(const Places &places, const QString &version) {
    if (version == SystemVersion)
        return NamedSystemWine{QStringLiteral("wine"), QStringLiteral("wine"), true};
    QString place;
    for (const SystemWine &wine : systemWines)
        if (version == QLatin1String(wine.version))
            place = QString::fromLatin1(wine.program);
    // mid(7) drops "System " and keeps the rest: "System wine-9.0" becomes
    // /usr/lib/wine-9.0/bin/wine. The version holds no slash, since lutrisWineStart refuses those
    // first.
    if (version.startsWith(QLatin1String("System wine-")))
        place = QStringLiteral("/usr/lib/") + version.mid(7) + QStringLiteral("/bin/wine");
    if (place.isEmpty())
        return std::nullopt;
    // The program may be moved by inSystem; the place keeps the plain path for the message.
    return NamedSystemWine{places.inSystem(place), place};
}

Start systemWineStart(const NamedSystemWine &wine, const LutrisInstall &lutris,
                      const LutrisWineGame &game, const QString &named) {
    // Comes before the file test, which would look at the Wine outside the Flatpak and not at the
    // one Lutris means.
    if (lutris.flatpak)
        return unavailable(named + QStringLiteral(", the Wine inside Lutris's Flatpak"));
    if (!wine.inPath && !QFileInfo(wine.program).isFile())
        return unavailable(named + QStringLiteral(": ") + wine.place);
    return wineStart(wine.program, game);
}

Start customWineStart(const LutrisWineGame &game) {
    const QString &path = game.customWinePath;
    // A relative path is refused, because it would depend on the current folder. The message names
    // the path where there is one.
    if (QDir::isAbsolutePath(path) && QFileInfo(path).isFile())
        return wineStart(path, game);
    return unavailable(QStringLiteral("Lutris's custom Wine") +
                       (path.isEmpty() ? QString() : QLatin1Char(' ') + path));
}

} // namespace

void setVariable(QList<QPair<QString, QString>> &environment, const QString &name,
                 const QString &value) {
    // Changing the value in place keeps each name once and in its first position. Callers that add
    // level after level rely on this for the later level to win.
    for (auto &[key, old] : environment)
        if (key == name) {
            old = value;
            return;
        }
    environment << qMakePair(name, value);
}

Start lutrisWineStart(const Places &places, const LutrisInstall &lutris,
                      const LutrisWineGame &game) {
    const QString &version = game.version;
    // "GE-Proton" is handed on as PROTONPATH by name, not as a folder, so no build is looked for
    // on disk here.
    if (version.isEmpty())
        return umuStart(places, lutris, game, QStringLiteral("GE-Proton"),
                        QStringLiteral("Lutris's default Wine: GE-Proton"));
    const QString named = QStringLiteral("Lutris's Wine version ") + version;
    // Versions are names of folders, never paths.
    if (version.contains(QLatin1Char('/')) || version == QLatin1String(".") ||
        version == QLatin1String(".."))
        return unavailable(named);
    // Names of system Wines are taken before folders, so a folder called "system" in runners/wine
    // is not reached.
    if (const std::optional<NamedSystemWine> wine = systemWineNamed(places, version))
        return systemWineStart(*wine, lutris, game, named);
    if (version == CustomVersion)
        return customWineStart(game);
    // Must come before the plain Wine step: a Proton folder has its wine under files/ or dist/,
    // and is to be run through umu-run.
    if (const QString proton = protonBuild(places, lutris, version); !proton.isEmpty())
        return hasItsWine(proton)
                   ? umuStart(places, lutris, game, proton, named)
                   : unavailable(named + QStringLiteral(", a Proton build without its Wine"));
    // What is left is a folder name: "lutris-7.2" means runners/wine/lutris-7.2/bin/wine below
    // Lutris's data.
    const QString wine =
        lutris.data + QStringLiteral("/runners/wine/") + version + QStringLiteral("/bin/wine");
    return QFileInfo(wine).isFile() ? wineStart(wine, game) : unavailable(named);
}

} // namespace vorbix::games
