#include "common/games/steam_library.h"

#include "common/games/case_on_disk.h"
#include "common/games/known_games.h"
#include "common/games/vdf.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace vorbix::games {

namespace {

// Counter-Strike shares the Half-Life folder and its hl_linux with Half-Life and its other
// mods: only its own mod folder tells it is there.
struct ModFolder {
    int appId;
    const char *folder;
};

constexpr ModFolder modFolders[] = {{10, "cstrike"}};

QString canonical(const QString &path) {
    return QFileInfo(path).canonicalFilePath();
}

bool isNumber(const QString &text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The root, then the libraries of its libraryfolders.vdf: today's blocks with a "path",
// or the old format's numbered paths beside its statistics keys.
QStringList librariesOf(const QString &root) {
    QStringList libraries{root};
    const std::optional<VdfNode> file = readVdfFile(root + "/steamapps/libraryfolders.vdf");
    const VdfNode *folders = file ? file->find(u"libraryfolders") : nullptr;
    if (!folders || !folders->block)
        return libraries;
    for (const VdfNode &entry : folders->children) {
        const QString path = entry.block ? entry.text(u"path") : entry.value;
        if (isNumber(entry.key) && QDir::isAbsolutePath(path))
            libraries << QDir::cleanPath(path);
    }
    return libraries;
}

struct App {
    int id = 0;
    QString manifest;
};

// The app manifests of a library's steamapps folder, by ascending app id.
QList<App> appsOf(const QString &library) {
    const QString steamapps = library + QStringLiteral("/steamapps");
    QList<App> apps;
    const QString prefix = QStringLiteral("appmanifest_");
    const QString suffix = QStringLiteral(".acf");
    for (const QString &name :
         QDir(steamapps).entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files)) {
        const QString number =
            name.sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
        bool valid = false;
        const int id = number.toInt(&valid);
        if (isNumber(number) && valid && id > 0)
            apps.append({id, steamapps + QLatin1Char('/') + name});
    }
    std::sort(apps.begin(), apps.end(), [](const App &a, const App &b) { return a.id < b.id; });
    return apps;
}

// The install folder of an installed app (StateFlags with bit 4), as it is on disk.
QString installedFolder(const QString &library, const App &app) {
    constexpr unsigned FullyInstalled = 4;
    const std::optional<VdfNode> manifest = readVdfFile(app.manifest);
    const VdfNode *state = manifest ? manifest->find(u"AppState") : nullptr;
    if (!state || !state->block)
        return {};
    bool valid = false;
    const unsigned flags = state->text(u"StateFlags").toUInt(&valid);
    const QString installDir = state->text(u"installdir");
    if (!valid || !(flags & FullyInstalled) || installDir.isEmpty() ||
        installDir.contains(QLatin1Char('/')) || installDir == u"." || installDir == u"..")
        return {};
    const QString folder =
        entryIgnoringCase(library + QStringLiteral("/steamapps/common"), installDir);
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool holdsItsMod(const QString &folder, int appId) {
    for (const ModFolder &mod : modFolders)
        if (mod.appId == appId &&
            !QFileInfo(entryIgnoringCase(folder, QString::fromLatin1(mod.folder))).isDir())
            return false;
    return true;
}

// A Windows program runs through Proton and needs no mode bit; a native one does.
QString firstExecutable(const QString &folder, const KnownGame &game) {
    for (const QString &relative : game.nativeExecutables) {
        const QFileInfo file(belowInCaseOnDisk(folder, relative));
        if (file.isFile() && file.isExecutable())
            return file.filePath();
    }
    for (const QString &relative : game.windowsExecutables) {
        const QFileInfo file(belowInCaseOnDisk(folder, relative));
        if (file.isFile())
            return file.filePath();
    }
    return {};
}

Start steamStart(const SteamClient &client, int appId) {
    return {Start::Way::Steam,
            client.program,
            client.words + QStringList{QStringLiteral("-applaunch"), QString::number(appId)},
            {},
            {}};
}

void addApp(Finds &finds, const SteamClient &client, const QString &folder, int appId) {
    const Start start = steamStart(client, appId);
    finds.folders.append({folder, client.origin, start, false});
    const KnownGame *game = gameOfSteamApp(appId);
    if (!game || !holdsItsMod(folder, appId))
        return;
    const QString executable = firstExecutable(folder, *game);
    // Steam sells Call of Duty 2 as 1.3 only: its table field needs no version check.
    if (!executable.isEmpty())
        finds.games.append({game->field, executable, client.origin, start});
}

} // namespace

QStringList librariesOfSteamRoot(const QString &root, QSet<QString> &seen) {
    QStringList libraries;
    for (const QString &listed : librariesOf(root)) {
        // A path Steam or the registry wrote in another letter case is the same library.
        const QString library = pathInCaseOnDisk(listed);
        const QString real = canonical(library);
        if (real.isEmpty() || seen.contains(real))
            continue;
        seen.insert(real);
        libraries << library;
    }
    return libraries;
}

void addSteamLibrary(Finds &finds, const SteamClient &client, const QString &library) {
    for (const App &app : appsOf(library)) {
        const QString folder = installedFolder(library, app);
        if (!folder.isEmpty())
            addApp(finds, client, folder, app.id);
    }
}

} // namespace vorbix::games
