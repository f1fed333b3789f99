/*
 * Turns what Windows installers wrote below Software into games that exist on disk. installedGames
 * runs one InstallerSearch, which goes through three kinds of record in turn, reading one kind
 * through all views before it starts the next. A record counts only when the caller's lookup
 * yields a file for it; add then picks the path field and drops repeats. The set of games seen so
 * far carries over from one kind to the next, so the uninstall entries must stay last.
 */
#include "common/games/installer_keys.h"

#include "common/games/known_games.h"

#include <QFileInfo>
#include <QSet>

namespace vorbix::games {

namespace {

const QString GogGames = QStringLiteral("GOG.com\\Games");
const QString Uninstall = QStringLiteral("Microsoft\\Windows\\CurrentVersion\\Uninstall");

// Only the relative part has its slashes turned: "C:\Games" with "System/UT2004.exe" becomes
// "C:\Games\System\UT2004.exe". A folder that already ends in a backslash gets no second one.
QString windowsJoined(QString folder, const QString &relative) {
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return folder + QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Folders are ignored on both sides, so the table's "System/UT2004.exe" matches a ut2004.exe in
// any folder. The first game in table order wins.
const KnownGame *gameOfExecutable(const QString &file) {
    const QString name = QFileInfo(file).fileName();
    for (const KnownGame &game : knownGames())
        for (const QString &relative : game.windowsExecutables)
            if (QFileInfo(relative).fileName().compare(name, Qt::CaseInsensitive) == 0)
                return &game;
    return nullptr;
}

// The games found through one set of views, in the order of the header's comment.
class InstallerSearch {
public:
    InstallerSearch(const QList<const SoftwareKeys *> &views, const WindowsFileLookup &fileOf,
                    const Origin &origin, const Start &start)
        : views_(views)
        , fileOf_(fileOf)
        , origin_(origin)
        , start_(start) {}

    // The kinds form the outer loop and the views the inner one; swapping them would let one
    // view's uninstall entries run before another view's GOG records.
    QList<FoundGame> games() {
        for (const auto records : {&InstallerSearch::fromInstallerKeys, &InstallerSearch::fromGog,
                                   &InstallerSearch::fromUninstallKeys})
            for (const SoftwareKeys *view : views_)
                (this->*records)(*view);
        return found_;
    }

private:
    enum Games { All, OnlyNew };

    void fromInstallerKeys(const SoftwareKeys &keys) {
        for (const KnownGame &game : knownGames())
            for (const RegistryPlace &place : game.registry)
                if (auto folder = keys.text(place.key, place.value))
                    addFrom(game, *folder);
    }

    // An exe that is missing, not on disk or of no known name falls back to path, where all known
    // games are tried. The empty text is caught first, so the lookup is not asked for a file
    // without a name.
    void fromGog(const SoftwareKeys &keys) {
        for (const QString &id : keys.subkeys(GogGames)) {
            const QString key = GogGames + QLatin1Char('\\') + id;
            const QString exe = keys.text(key, QStringLiteral("exe")).value_or(QString());
            const std::optional<QString> file = exe.isEmpty() ? std::nullopt : fileOf_(exe);
            const KnownGame *named = file ? gameOfExecutable(*file) : nullptr;
            if (named)
                add(*named, *file);
            else if (auto folder = keys.text(key, QStringLiteral("path")))
                addEveryGameIn(*folder);
        }
    }

    // The set of found games grows during this loop too, so a second uninstall entry for the same
    // game is skipped even when it names another folder.
    void fromUninstallKeys(const SoftwareKeys &keys) {
        for (const QString &id : keys.subkeys(Uninstall))
            if (auto folder = keys.text(Uninstall + QLatin1Char('\\') + id,
                                        QStringLiteral("InstallLocation")))
                addEveryGameIn(*folder, OnlyNew);
    }

    void addEveryGameIn(const QString &folder, Games which = All) {
        for (const KnownGame &game : knownGames())
            if (which == All || !gamesFound_.contains(&game))
                addFrom(game, folder);
    }

    // The first of the game's executables in an install folder that Windows names.
    void addFrom(const KnownGame &game, const QString &installFolder) {
        // An empty folder would be joined to "\hl.exe", a path at the root of a drive rather than
        // in an install.
        if (installFolder.isEmpty())
            return;
        for (const QString &relative : game.windowsExecutables)
            if (const std::optional<QString> file =
                    fileOf_(windowsJoined(installFolder, relative))) {
                add(game, *file);
                return;
            }
    }

    void add(const KnownGame &game, const QString &file) {
        const int field = game.byVersion ? callOfDuty2Field(file) : game.field;
        // Marked before the field is checked: a Call of Duty 2 of unknown version yields no
        // result, yet the uninstall entries do not try it again.
        gamesFound_.insert(&game);
        const FoundGame found{field, file, origin_, start_};
        if (field != 0 && !found_.contains(found))
            found_ << found;
    }

    // References to the caller's objects, which must outlive the search; installedGames creates
    // and uses it within a single expression.
    const QList<const SoftwareKeys *> &views_;
    const WindowsFileLookup &fileOf_;
    const Origin &origin_;
    const Start &start_;
    QList<FoundGame> found_;
    // Compared by address, which works because knownGames returns the same static list on each
    // call.
    QSet<const KnownGame *> gamesFound_;
};

} // namespace

// The GOG and uninstall branches are parents: the search lists their subkeys and reads values one
// level down, so a reader that loads only these branches has to include what lies below them.
QStringList installerKeyBranches() {
    QStringList branches{GogGames, Uninstall};
    for (const KnownGame &game : knownGames())
        for (const RegistryPlace &place : game.registry)
            branches << place.key;
    return branches;
}

QList<FoundGame> installedGames(const QList<const SoftwareKeys *> &views,
                                const WindowsFileLookup &fileOf, const Origin &origin,
                                const Start &start) {
    return InstallerSearch(views, fileOf, origin, start).games();
}

} // namespace vorbix::games
