#include "common/games/wine_prefixes.h"

#include "common/games/known_games.h"
#include "common/games/wine_registry.h"
#include "common/windows_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vorbix::games {

namespace {

const QString Software = QStringLiteral("Software");
const QString Software32 = QStringLiteral("Software\\Wow6432Node");
const QString GogGames = QStringLiteral("GOG.com\\Games");
const QString Uninstall = QStringLiteral("Microsoft\\Windows\\CurrentVersion\\Uninstall");

// A prefix to read, with the way its games start and the origin shown beside them.
struct Prefix {
    QString folder;
    Origin origin;
    Start start;
};

QString shownFolder(const Places &places, const QString &folder) {
    if (folder.startsWith(places.home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(places.home.size());
    return folder;
}

Prefix playersPrefix(const Places &places, const QString &folder) {
    const QString shown = shownFolder(places, folder);
    Start start{Start::Way::Wine, {}, {}, folder, {}};
    return {folder,
            {QStringLiteral("Prefix Wine ") + shown, QStringLiteral("Wine prefix ") + shown},
            start};
}

QList<Prefix> playOnLinuxPrefixes(const Places &places) {
    const QDir folder(places.inHome(QStringLiteral(".PlayOnLinux/wineprefix")));
    QList<Prefix> prefixes;
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = folder.filePath(name);
        const QString shown = QStringLiteral("PlayOnLinux: ") + name;
        prefixes.append({path, {shown, shown}, Start{Start::Way::Wine, {}, {}, path, {}}});
    }
    return prefixes;
}

Prefix ownersPrefix(const OwnedFolder &owner) {
    Start start = owner.start;
    if (start.winePrefix.isEmpty())
        start.winePrefix = owner.folder;
    return {owner.folder, owner.origin, start};
}

bool isPrefix(const QString &folder) {
    return QFileInfo(folder + QStringLiteral("/system.reg")).isFile() &&
           QFileInfo(folder + QStringLiteral("/drive_c")).isDir();
}

// In the order they are searched; a prefix reached twice through links counts once.
QList<Prefix> prefixesToSearch(const Places &places, const QList<OwnedFolder> &owners) {
    QList<Prefix> candidates;
    if (!places.winePrefix.isEmpty())
        candidates << playersPrefix(places, QDir::cleanPath(places.winePrefix));
    candidates << playersPrefix(places, places.inHome(QStringLiteral(".wine")));
    candidates << playOnLinuxPrefixes(places);
    for (const OwnedFolder &owner : owners)
        candidates << ownersPrefix(owner);

    QList<Prefix> prefixes;
    QSet<QString> seen;
    for (const Prefix &prefix : candidates) {
        if (!isPrefix(prefix.folder))
            continue;
        const QString real = QFileInfo(prefix.folder).canonicalFilePath();
        if (!seen.contains(real)) {
            seen.insert(real);
            prefixes << prefix;
        }
    }
    return prefixes;
}

// The keys that tell of games, of the many in a system.reg.
const QStringList &gameBranches() {
    static const QStringList branches = [] {
        QStringList below{GogGames, Uninstall};
        for (const KnownGame &game : knownGames())
            for (const RegistryPlace &place : game.registry)
                below << place.key;
        QStringList all;
        for (const QString &root : {Software, Software32})
            for (const QString &key : below)
                all << root + QLatin1Char('\\') + key;
        return all;
    }();
    return branches;
}

// The existing file that a drive path names in the prefix, through its links.
std::optional<QString> existingFile(const QString &drivePath, const QString &prefix) {
    if (!isDrivePath(drivePath))
        return std::nullopt;
    const std::optional<QString> file = fileInPrefix(drivePath, prefix);
    if (!file || !QFileInfo(*file).isFile())
        return std::nullopt;
    return QFileInfo(*file).canonicalFilePath();
}

QString windowsJoined(QString folder, const QString &relative) {
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return folder + QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// The first of the game's executables in an install folder that Windows names.
std::optional<QString> executableIn(const KnownGame &game, const QString &installFolder,
                                    const QString &prefix) {
    for (const QString &relative : game.windowsExecutables)
        if (auto file = existingFile(windowsJoined(installFolder, relative), prefix))
            return file;
    return std::nullopt;
}

// The games found in one prefix, in the order of the header's comment.
class PrefixSearch {
public:
    explicit PrefixSearch(const Prefix &prefix)
        : prefix_(prefix)
        , registry_(
              WineRegistry::read(prefix.folder + QStringLiteral("/system.reg"), gameBranches())) {}

    QList<FoundGame> games() {
        if (registry_.isEmpty())
            return {};
        for (const auto records : {&PrefixSearch::fromInstallerKeys, &PrefixSearch::fromGog,
                                   &PrefixSearch::fromUninstallKeys})
            for (const QString &root : {Software, Software32})
                (this->*records)(root);
        return found_;
    }

private:
    enum Games { All, OnlyNew };

    void fromInstallerKeys(const QString &root) {
        for (const KnownGame &game : knownGames())
            for (const RegistryPlace &place : game.registry)
                if (auto folder = registry_.text(root + QLatin1Char('\\') + place.key, place.value))
                    addFrom(game, *folder);
    }

    void fromGog(const QString &root) {
        const QString games = root + QLatin1Char('\\') + GogGames;
        for (const QString &id : registry_.subkeys(games)) {
            const QString key = games + QLatin1Char('\\') + id;
            const QString exe = registry_.text(key, QStringLiteral("exe")).value_or(QString());
            const std::optional<QString> file = existingFile(exe, prefix_.folder);
            const KnownGame *named = file ? gameOfExecutable(*file) : nullptr;
            if (named)
                add(*named, *file);
            else if (auto folder = registry_.text(key, QStringLiteral("path")))
                addEveryGameIn(*folder);
        }
    }

    void fromUninstallKeys(const QString &root) {
        const QString uninstall = root + QLatin1Char('\\') + Uninstall;
        for (const QString &id : registry_.subkeys(uninstall))
            if (auto folder = registry_.text(uninstall + QLatin1Char('\\') + id,
                                             QStringLiteral("InstallLocation")))
                addEveryGameIn(*folder, OnlyNew);
    }

    void addEveryGameIn(const QString &folder, Games which = All) {
        for (const KnownGame &game : knownGames())
            if (which == All || !gamesFound_.contains(&game))
                addFrom(game, folder);
    }

    void addFrom(const KnownGame &game, const QString &installFolder) {
        if (auto file = executableIn(game, installFolder, prefix_.folder))
            add(game, *file);
    }

    static const KnownGame *gameOfExecutable(const QString &file) {
        const QString name = QFileInfo(file).fileName();
        for (const KnownGame &game : knownGames())
            for (const QString &relative : game.windowsExecutables)
                if (QFileInfo(relative).fileName().compare(name, Qt::CaseInsensitive) == 0)
                    return &game;
        return nullptr;
    }

    void add(const KnownGame &game, const QString &file) {
        const int field = game.byVersion ? callOfDuty2Field(file) : game.field;
        gamesFound_.insert(&game);
        const FoundGame found{field, file, prefix_.origin, prefix_.start};
        if (field != 0 && !found_.contains(found))
            found_ << found;
    }

    const Prefix &prefix_;
    const WineRegistry registry_;
    QList<FoundGame> found_;
    QSet<const KnownGame *> gamesFound_;
};

} // namespace

Finds findPrefixGames(const Places &places, const QList<OwnedFolder> &ownerPrefixes) {
    Finds finds;
    for (const Prefix &prefix : prefixesToSearch(places, ownerPrefixes))
        finds.games << PrefixSearch(prefix).games();
    return finds;
}

} // namespace vorbix::games
