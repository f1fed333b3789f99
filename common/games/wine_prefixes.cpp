/*
 * Searches Wine prefixes for installed games. Candidate folders are gathered in a fixed order, and
 * those that are no prefix, or that lead to a folder already taken, are dropped. For each one
 * left, system.reg is parsed once with only the installers' branches kept, and two key views over
 * that one parsed registry go to installedGames() together with a function that turns a recorded
 * drive path into a real file. The origin and start chosen for a candidate travel with it to its
 * games.
 */
#include "common/games/wine_prefixes.h"

#include "common/games/installer_keys.h"
#include "common/games/wine_registry.h"
#include "common/windows_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vorbix::games {

namespace {

const QString Software = QStringLiteral("Software");
const QString Software32 = QStringLiteral("Software\\Wow6432Node");

// A prefix to read, with the way its games start and the origin shown beside them.
struct Prefix {
    QString folder;
    Origin origin;
    Start start;
};

// The slash in the test keeps a neighbour of the home folder whole: with home /home/u,
// /home/u/.wine becomes ~/.wine, while /home/u2/.wine stays as it is.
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
    // When this folder does not exist, entryList() is empty and no candidate comes from here.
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
    // A prefix the owner has already set is kept; otherwise the games start in the same folder
    // that is searched.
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
        // Tested before the real path is taken: canonicalFilePath() gives an empty string for a
        // folder that does not exist.
        if (!isPrefix(prefix.folder))
            continue;
        const QString real = QFileInfo(prefix.folder).canonicalFilePath();
        // The first candidate wins with its origin and start, so order matters: when WINEPREFIX
        // names ~/.wine, the later ~/.wine entry is dropped. The folder is kept as given; the real
        // path serves only for comparing.
        if (!seen.contains(real)) {
            seen.insert(real);
            prefixes << prefix;
        }
    }
    return prefixes;
}

// The keys that tell of games, of the many in a system.reg.
const QStringList &gameBranches() {
    // Built on the first call and shared by all later ones. Every installer branch goes in twice,
    // once below each root.
    static const QStringList branches = [] {
        QStringList all;
        for (const QString &root : {Software, Software32})
            for (const QString &key : installerKeyBranches())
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
    // An uninstalled game can leave its registry entry behind, so the file itself must be there; a
    // folder does not count.
    if (!file || !QFileInfo(*file).isFile())
        return std::nullopt;
    return QFileInfo(*file).canonicalFilePath();
}

// Software or Software\Wow6432Node of a prefix's system.reg.
class PrefixKeys : public SoftwareKeys {
public:
    PrefixKeys(const WineRegistry &registry, const QString &root)
        : registry_(registry)
        , root_(root + QLatin1Char('\\')) {}

    std::optional<QString> text(const QString &key, const QString &name) const override {
        return registry_.text(root_ + key, name);
    }
    QStringList subkeys(const QString &key) const override {
        return registry_.subkeys(root_ + key);
    }

private:
    // Borrowed, not copied: the registry must outlive this object, as the local one in
    // prefixGames() does.
    const WineRegistry &registry_;
    const QString root_;
};

// The games found in one prefix: below Software first, then below Software\Wow6432Node.
QList<FoundGame> prefixGames(const Prefix &prefix) {
    const WineRegistry registry =
        WineRegistry::read(prefix.folder + QStringLiteral("/system.reg"), gameBranches());
    // Also true for a file that is missing, too large or foreign, since all of these read as no
    // keys.
    if (registry.isEmpty())
        return {};
    const PrefixKeys software(registry, Software);
    const PrefixKeys software32(registry, Software32);
    // The key views and the captured prefix are borrowed for this call alone, so nothing that
    // outlives it may hold on to them.
    return installedGames(
        {&software, &software32},
        [&prefix](const QString &path) { return existingFile(path, prefix.folder); }, prefix.origin,
        prefix.start);
}

} // namespace

Finds findPrefixGames(const Places &places, const QList<OwnedFolder> &ownerPrefixes) {
    Finds finds;
    for (const Prefix &prefix : prefixesToSearch(places, ownerPrefixes))
        finds.games << prefixGames(prefix);
    return finds;
}

} // namespace vorbix::games
