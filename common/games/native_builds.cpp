/*
 * Finds native builds of Unreal Tournament, Unreal Tournament 2004 and TeamSpeak in fixed install
 * folders, in OldUnreal's menu entries and among Flatpak launchers. findNativeGames makes one
 * NativeSearch, whose steps run in turn and collect into one list without duplicates, so the order
 * of the steps is the order of the result. Whatever enters the list has first been seen on disk as
 * an executable file. parseDesktopEntry and programOfExec work on text alone and leave it to the
 * search to check what they return.
 */
#include "common/games/native_builds.h"

#include "common/games/known_games.h"
#include "common/games/launcher_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace vorbix::games {

namespace {

// A larger menu entry is not read at all and counts as an empty one.
constexpr qint64 MaxDesktopEntrySize = 64 * 1024;
// TeamSpeak 3 on Flathub; the other was TeamSpeak 3 once and is TeamSpeak 5 and 6 now.
const QString TeamSpeak3App = QStringLiteral("com.teamspeak.TeamSpeak3");
const QString TeamSpeakApp = QStringLiteral("com.teamspeak.TeamSpeak");

// The field must belong to a game in knownGames(): running off the loop is undefined behaviour,
// not an empty result.
const KnownGame &gameOfField(int field) {
    for (const KnownGame &game : knownGames())
        if (game.field == field)
            return game;
    Q_UNREACHABLE();
}

Origin sameInBoth(const char *text) {
    return {QString::fromLatin1(text), QString::fromLatin1(text)};
}

bool isExecutableFile(const QString &path) {
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

// The order of nativeExecutables is the order of preference. cleanPath also resolves the "/.."
// that fromMenuEntry appends, so "/g/ut/System/.." with "bin/game" gives /g/ut/bin/game, and one
// file found in two ways has one spelling.
std::optional<QString> nativeExecutableIn(const KnownGame &game, const QString &folder) {
    for (const QString &relative : game.nativeExecutables) {
        const QString file = QDir::cleanPath(folder + QLatin1Char('/') + relative);
        if (isExecutableFile(file))
            return file;
    }
    return std::nullopt;
}

// A desktop entry's string value with its escapes (\s, \n, \t, \r, \\) undone.
QString unescapedValue(const QString &value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        static const QString Codes = QStringLiteral("sntr");
        static const QString Meant = QStringLiteral(" \n\t\r");
        // Codes and Meant pair up by position: "n" is at 1, and so is the newline. A character not
        // in Codes, the backslash among them, stands for itself, so a\sb\\c becomes "a b\c".
        const qsizetype code = Codes.indexOf(next);
        text += code >= 0 ? Meant[code] : next;
    }
    return text;
}

// Only ASCII white space stands around a key or a value, as GLib reads key files: a folder
// may well end in a no-break space.
QString asciiTrimmed(const QString &text) {
    const auto isBlank = [](QChar c) {
        // The range from tab to carriage return takes in the line ends too, so a file with CRLF
        // lines loses its stray CR here.
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    };
    // The end is exclusive; text that is all blanks leaves both at the same place and gives an
    // empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

DesktopEntry desktopEntryOf(const QString &file) {
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly) || entry.size() > MaxDesktopEntrySize)
        return {};
    return parseDesktopEntry(entry.read(entry.size()));
}

// The major version of the newest release in a Flatpak app's AppStream data, which its
// build installs as <app>.appdata.xml or <app>.metainfo.xml; 0 when it cannot be told.
int flatpakMajorVersion(const QString &installation, const QString &app) {
    const QString share = installation + QStringLiteral("/app/") + app +
                          QStringLiteral("/current/active/files/share/");
    for (const QString &relative :
         {QStringLiteral("metainfo/") + app + QStringLiteral(".metainfo.xml"),
          QStringLiteral("metainfo/") + app + QStringLiteral(".appdata.xml"),
          QStringLiteral("appdata/") + app + QStringLiteral(".appdata.xml")}) {
        const std::optional<QByteArray> xml = readRecord(share + relative);
        // Only a file that cannot be read leads on to the next name. The first one read decides,
        // even when it holds no release and gives 0.
        if (!xml)
            continue;
        // Releases stand newest first.
        QXmlStreamReader reader(*xml);
        // Stops at the first release element: version "6.1.2" gives 6, and one that does not start
        // with a plain number, such as "v5.1", gives 0. Malformed XML ends the loop as well.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                reader.name() == QLatin1String("release"))
                return reader.attributes()
                    .value(QLatin1String("version"))
                    .toString()
                    .section(QLatin1Char('.'), 0, 0)
                    .toInt();
        return 0;
    }
    return 0;
}

Origin flatpakOrigin(int major) {
    const QString text = major ? QStringLiteral("Flatpak: TeamSpeak %1").arg(major)
                               : QStringLiteral("Flatpak: TeamSpeak");
    return {text, text};
}

// A file that is one of the game's native executables, judged by its place in its folder.
bool isNativeExecutableOf(const KnownGame &game, const QString &file) {
    // The slash in front makes the match start at a folder boundary: "bin/game" fits
    // /g/ut/bin/game but not /g/ut/mybin/game.
    for (const QString &relative : game.nativeExecutables)
        if (file.endsWith(QLatin1Char('/') + relative) && isExecutableFile(file))
            return true;
    return false;
}

// Keeps a reference to the places it was given, so it must not outlive them.
class NativeSearch {
public:
    explicit NativeSearch(const Places &places)
        : places_(places) {}

    Finds finds() {
        oldUnrealFolders();
        oldUnrealMenuEntries();
        teamSpeakFolders();
        teamSpeakFlatpaks();
        // The second part stays empty: this search claims no owned folders.
        return {found_, {}};
    }

private:
    void oldUnrealFolders() {
        const QString root = places_.inHome(QStringLiteral(".local/share/OldUnreal/"));
        addFrom(gameOfField(field::UnrealTournament), root + QStringLiteral("UnrealTournament"));
        addFrom(gameOfField(field::UnrealTournament2004), root + QStringLiteral("UT2004"));
    }

    void oldUnrealMenuEntries() {
        const QDir menu(places_.inData(QStringLiteral("applications")));
        // Sorted by name, so that the result does not hang on the order in which the file system
        // lists the entries.
        const QStringList entries = menu.entryList({QStringLiteral("OldUnreal-*.desktop")},
                                                   QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &name : entries)
            fromMenuEntry(desktopEntryOf(menu.filePath(name)));
    }

    void fromMenuEntry(const DesktopEntry &entry) {
        QString program = programOfExec(entry.exec);
        // A relative program is taken from Path=: "./game" with /g/ut/bin becomes
        // /g/ut/bin/./game, which cleanPath then shortens to /g/ut/bin/game.
        if (QDir::isRelativePath(program) && !entry.path.isEmpty())
            program = entry.path + QLatin1Char('/') + program;
        program = QDir::cleanPath(program);
        for (const int field : {field::UnrealTournament, field::UnrealTournament2004}) {
            const KnownGame &game = gameOfField(field);
            // The executable that the entry itself names is preferred; once it matches, the folder
            // is not searched for others.
            if (QDir::isAbsolutePath(program) && isNativeExecutableOf(game, program)) {
                add(game, program);
                return;
            }
        }
        // Reached when Exec= names something else, such as a start script. Without an absolute
        // Path= there is no folder to search.
        if (!QDir::isAbsolutePath(entry.path))
            return;
        // Path= is the install folder or its System folder.
        for (const QString &folder : {entry.path, entry.path + QStringLiteral("/..")})
            for (const int field : {field::UnrealTournament, field::UnrealTournament2004})
                addFrom(gameOfField(field), folder);
    }

    void teamSpeakFolders() {
        const KnownGame &teamSpeak = gameOfField(field::TeamSpeak);
        const QString system = places_.inSystem(QStringLiteral("/opt/teamspeak3-client"));
        // An empty folder is skipped, because nativeExecutableIn would put a slash after it and
        // search from the root.
        for (const QString &folder :
             {places_.inHome(QStringLiteral(".local/share/TeamSpeak3-Client-linux_amd64")),
              places_.inHome(QStringLiteral("TeamSpeak3-Client-linux_amd64")), system})
            if (!folder.isEmpty())
                addFrom(teamSpeak, folder, sameInBoth("TeamSpeak 3"));
    }

    // TeamSpeak 3 first, the player's installation before the system's: the community's
    // server is a TeamSpeak 3 one, which TeamSpeak 5 and 6 join too.
    void teamSpeakFlatpaks() {
        // Holds what is not version 3 until both installations are searched, so a TeamSpeak 3 in
        // the system's still comes before a TeamSpeak 6 in the player's.
        QList<FoundGame> later;
        for (const QString &installation : {places_.inData(QStringLiteral("flatpak")),
                                            places_.inSystem(QStringLiteral("/var/lib/flatpak"))}) {
            if (installation.isEmpty())
                continue;
            for (const QString &app : {TeamSpeak3App, TeamSpeakApp}) {
                const QString launcher = installation + QStringLiteral("/exports/bin/") + app;
                if (!isExecutableFile(launcher))
                    continue;
                // The first app is version 3 by its id; for the other the metadata decides, and an
                // unknown version, 0, goes to the later ones.
                const int major = app == TeamSpeak3App ? 3 : flatpakMajorVersion(installation, app);
                const FoundGame found{field::TeamSpeak, launcher, flatpakOrigin(major), Start{}};
                if (major == 3)
                    add(found);
                else
                    later << found;
            }
        }
        for (const FoundGame &found : later)
            add(found);
    }

    // Adds at most one executable per folder, and nothing when none is there. TeamSpeak's callers
    // must pass an origin, as the default names OldUnreal.
    void addFrom(const KnownGame &game, const QString &folder,
                 const Origin &origin = sameInBoth("OldUnreal")) {
        if (auto file = nativeExecutableIn(game, folder))
            add(game, *file, origin);
    }

    void add(const KnownGame &game, const QString &file,
             const Origin &origin = sameInBoth("OldUnreal")) {
        add(FoundGame{game.field, file, origin, Start{}});
    }

    void add(const FoundGame &found) {
        // An install can turn up both in its usual folder and through its menu entry; the first
        // find keeps its place.
        if (!found_.contains(found))
            found_ << found;
    }

    const Places &places_;
    QList<FoundGame> found_;
};

} // namespace

DesktopEntry parseDesktopEntry(const QByteArray &bytes) {
    DesktopEntry read;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = asciiTrimmed(QString::fromUtf8(rawLine));
        // Each header switches the group on or off, so keys before the first header, or in a group
        // such as [Desktop Action x] with an Exec of its own, are ignored.
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        // Splits at the first "=" only: "Exec=env A=1 game" gives the key "Exec" and the value
        // "env A=1 game". When a key is repeated, the last one counts.
        const QString key = asciiTrimmed(line.section(QLatin1Char('='), 0, 0));
        const QString value = unescapedValue(asciiTrimmed(line.section(QLatin1Char('='), 1)));
        if (inMainGroup && key == QLatin1String("Exec"))
            read.exec = value;
        else if (inMainGroup && key == QLatin1String("Path"))
            read.path = value;
    }
    return read;
}

QString programOfExec(const QString &exec) {
    // Unquoted, the program is the first word: "/g/ut/game %u" gives /g/ut/game. Leading spaces
    // are skipped.
    if (!exec.startsWith(QLatin1Char('"')))
        return exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    QString program;
    for (qsizetype i = 1; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('"'))
            return program;
        // Inside quotes a backslash makes the next character literal, so an escaped quote does not
        // end the program.
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
            ++i;
        program += exec[i];
    }
    // The closing quote is missing: an empty program is returned, not a half-read one.
    return {};
}

Finds findNativeGames(const Places &places) {
    return NativeSearch(places).finds();
}

} // namespace vorbix::games
