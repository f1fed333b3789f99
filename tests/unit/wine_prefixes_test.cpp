// The games that Windows installers recorded in Wine prefixes, in fake homes laid out
// as Wine lays a prefix out: system.reg, drive_c, dosdevices/c: -> ../drive_c.

#include "common/games/known_games.h"
#include "common/games/wine_prefixes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace vorbix::games {

// The tests build a fake home, lay prefixes out in it, run findPrefixGames over its places and
// compare the whole list of games, order included, with the expected one. The registry text names
// folders as Windows programs do, while the expected paths are those of the disk, so drives,
// letter case and escapes must be resolved on the way. PrintTo shows a game when such a comparison
// fails; GoogleTest finds it by argument-dependent lookup, so it stands outside the unnamed
// namespace.
void PrintTo(const FoundGame &game, std::ostream *out) {
    *out << game.field << " " << game.path.toStdString() << " ["
         << game.origin.english.toStdString() << "] prefix " << game.start.winePrefix.toStdString()
         << " program " << game.start.program.toStdString();
}

namespace {

// Ends with an empty line, so that keys can be appended directly. The raw string keeps both
// backslashes of each pair, as they stand in the file.
const QByteArray RegHeader = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

)";

// Gives the path of a prepared executable, for the tests where the version inside the file decides
// which game it is; elsewhere a file holding just "MZ" is enough.
QString program(const char *name) {
    return QStringLiteral(VORBIX_PROGRAMS_DIR "/") + QLatin1String(name);
}

// A home in a temporary folder, which is deleted with the object. Its helpers take paths relative
// to the home and create missing parent folders themselves. A failed ASSERT in them marks the test
// as failed but returns from the helper only, so the test goes on.
class Home {
public:
    // The path is made canonical so that expected paths still match when the temporary folder
    // itself is reached through a link. dir_ must stay declared before home_, since members are
    // initialised in the order of their declaration.
    Home()
        : home_(QFileInfo(dir_.path()).canonicalFilePath()) {}

    QString path(const QString &relative = {}) const {
        return relative.isEmpty() ? home_ : home_ + QLatin1Char('/') + relative;
    }

    // An existing file is truncated, which lets a test replace the system.reg that prefix() wrote.
    void write(const QString &relative, const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
    }

    // QFile::copy does not overwrite, so the destination must not exist yet.
    void copy(const QString &from, const QString &relative) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(QFile::copy(from, path(relative))) << relative.toStdString();
    }

    // The target is stored as given: a relative one counts from the link's own folder, and it need
    // not exist, so a link can even point to itself. The link's name must still be free.
    void link(const QString &target, const QString &relative) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }

    // A prefix as wineboot leaves it, with the keys given after the header.
    void prefix(const QString &relative, const QByteArray &keys) const {
        write(relative + QStringLiteral("/system.reg"), RegHeader + keys);
        QDir().mkpath(path(relative + QStringLiteral("/drive_c/windows/system32")));
        // Only drive C: gets a link here; a test that wants another drive adds it itself.
        link(QStringLiteral("../drive_c"), relative + QStringLiteral("/dosdevices/c:"));
    }

    // An empty winePrefix stands for a start without a WINEPREFIX, which leaves the places below
    // the home.
    Places places(const QString &winePrefix = {}) const { return {home_, winePrefix, {}}; }

private:
    QTemporaryDir dir_;
    QString home_;
};

// The string is raw, so the escapes reach the file as Wine writes them: \x159 is ř, \xed is í,
// \x0161 is š and \xfd is ý, which makes the folder "Příšerný AvP2". The š needs all four digits
// because the e after it would otherwise be read as a hex digit. Two records must give nothing:
// the UT2004 folder that is not on the disk, and the uninstall entry {CoD}, whose game is already
// found by its own key.
const QByteArray PlayersKeys = R"([Software\\Activision\\Call of Duty] 1798857298
#time=1dd9a61dc4c9890
"InstallPath"="C:\\Program Files\\Call of Duty"

[Software\\Monolith Productions\\Aliens vs. Predator 2\\1.0] 1798857298
#time=1dd9a61dc4c9890
"InstallDir"="C:\\Hry\\P\x159\xed\x0161ern\xfd AvP2"

[Software\\Unreal Technology\\Installed Apps\\UnrealTournament] 1798857298
#time=1dd9a61dc4c9890
"Folder"="D:\\UT"

[Software\\Unreal Technology\\Installed Apps\\UT2004] 1798857298
"Folder"="C:\\UT2004 removed"

[Software\\Wow6432Node\\Activision\\Call of Duty 2] 1798857299
#time=1dd9a61dcd0929e
"InstallPath"="C:\\Games\\Call of Duty 2"

[Software\\Wow6432Node\\GOG.com\\Games\\1207658691] 1798857299
"exe"="C:\\GOG Games\\UT2004\\System\\UT2004.exe"
"path"="C:\\GOG Games\\UT2004"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ventrilo] 1798857299
"DisplayName"="Ventrilo"
"InstallLocation"="C:\\Program Files\\Ventrilo"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{CoD}] 1798857299
"InstallLocation"="C:\\Old\\Call of Duty"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TeamSpeak 3 Client] 1798857299
"InstallLocation"="C:\\Program Files\\TeamSpeak 3 Client"
)";

// ~/.wine with one game of each kind of record, files in the letter case of the disk.
void layOutPlayersWine(const Home &home) {
    home.prefix(".wine", PlayersKeys);
    // The registry says "Call of Duty" where the disk has "Call Of Duty", and the result must
    // carry the disk's spelling.
    home.write(".wine/drive_c/Program Files/Call Of Duty/codmp.exe", "MZ");
    home.write(QString::fromUtf8(".wine/drive_c/Hry/Příšerný AvP2/AVP2.exe"), "MZ");
    home.write("media/games/UT/System/UnrealTournament.exe", "MZ");
    // Drive D: leads out of the prefix, so D:\UT in the registry is media/games/UT in the home,
    // and the game is expected under that resolved path.
    home.link(home.path("media/games"), ".wine/dosdevices/d:");
    // A real version is needed here, because Call of Duty 2 is told apart as 1.0 or 1.3 by its
    // executable.
    home.copy(program("version13.exe"), ".wine/drive_c/Games/Call of Duty 2/CoD2MP_s.exe");
    home.write(".wine/drive_c/GOG Games/UT2004/System/UT2004.exe", "MZ");
    home.write(".wine/drive_c/Program Files/Ventrilo/Ventrilo.exe", "MZ");
    // This file does exist, so its absence from the expected games shows that the second Call of
    // Duty folder was passed over, not that it was missing.
    home.write(".wine/drive_c/Old/Call of Duty/CoDMP.exe", "MZ");
    home.write(".wine/drive_c/Program Files/TeamSpeak 3 Client/ts3client_win64.exe", "MZ");
}

// The start expected for a plain prefix: no program of its own and no environment, just the
// prefix. Lutris' start below fills both in.
Start playersWine(const QString &prefix) {
    return {Start::Way::Wine, {}, {}, prefix, {}};
}

TEST(WinePrefixes, FindsTheGamesOfTheRegistryOfTheHomesWine) {
    Home home;
    layOutPlayersWine(home);
    const Origin wine{"Prefix Wine ~/.wine", "Wine prefix ~/.wine"};
    const Start start = playersWine(home.path(".wine"));
    const QString driveC = home.path(".wine/drive_c/");
    // The order is part of the check and is not that of the registry: Ventrilo's key comes before
    // TeamSpeak's there, yet its game is expected after it.
    const QList<FoundGame> expected{
        {field::CallOfDuty, driveC + "Program Files/Call Of Duty/codmp.exe", wine, start},
        {field::AliensVsPredator2, driveC + QString::fromUtf8("Hry/Příšerný AvP2/AVP2.exe"), wine,
         start},
        {field::UnrealTournament, home.path("media/games/UT/System/UnrealTournament.exe"), wine,
         start},
        {field::CallOfDuty2v13, driveC + "Games/Call of Duty 2/CoD2MP_s.exe", wine, start},
        {field::UnrealTournament2004, driveC + "GOG Games/UT2004/System/UT2004.exe", wine, start},
        {field::TeamSpeak, driveC + "Program Files/TeamSpeak 3 Client/ts3client_win64.exe", wine,
         start},
        {field::Ventrilo, driveC + "Program Files/Ventrilo/Ventrilo.exe", wine, start},
    };
    const Finds finds = findPrefixGames(home.places(), {});
    EXPECT_EQ(finds.games, expected);
    EXPECT_TRUE(finds.folders.isEmpty());
}

// The first key's exe is a launcher that exists but is no known game, so the game has to be found
// below the key's path. The second key has no path at all, and its exe alone must be enough, in
// the letter case of the disk.
TEST(WinePrefixes, GogGamesAreKnownByTheirExecutableOrFolder) {
    Home home;
    home.prefix(".wine", R"([Software\\GOG.com\\Games\\1207658697] 1798857299
"exe"="C:\\GOG Games\\UT\\Launch UT.exe"
"path"="C:\\GOG Games\\UT"

[Software\\GOG.com\\Games\\1207659060] 1798857299
"exe"="C:\\GOG Games\\AvP2\\lithtech.exe"
)");
    home.write(".wine/drive_c/GOG Games/UT/Launch UT.exe", "MZ");
    home.write(".wine/drive_c/GOG Games/UT/System/UnrealTournament.exe", "MZ");
    home.write(".wine/drive_c/GOG Games/AvP2/LithTech.exe", "MZ");
    const Origin wine{"Prefix Wine ~/.wine", "Wine prefix ~/.wine"};
    const Start start = playersWine(home.path(".wine"));
    const QString games = home.path(".wine/drive_c/GOG Games/");
    const QList<FoundGame> expected{
        {field::UnrealTournament, games + "UT/System/UnrealTournament.exe", wine, start},
        {field::AliensVsPredator2, games + "AvP2/LithTech.exe", wine, start},
    };
    EXPECT_EQ(findPrefixGames(home.places(), {}).games, expected);
}

// TeamSpeak 3's installer keeps its folder as the default value of its key, beside its
// ConfigLocation: found without an uninstall entry (its 32-bit client, by a 32-bit installer).
TEST(WinePrefixes, TeamSpeakIsFoundByItsInstallersKey) {
    Home home;
    home.prefix(".wine", R"([Software\\Wow6432Node\\TeamSpeak 3 Client] 1798857299
#time=1dd9a61dcd0929e
@="C:\\Program Files (x86)\\TeamSpeak 3 Client"
"ConfigLocation"="0"
)");
    home.write(".wine/drive_c/Program Files (x86)/TeamSpeak 3 Client/ts3client_win32.exe", "MZ");
    const QList<FoundGame> expected{
        {field::TeamSpeak,
         home.path(".wine/drive_c/Program Files (x86)/TeamSpeak 3 Client/ts3client_win32.exe"),
         {"Prefix Wine ~/.wine", "Wine prefix ~/.wine"},
         playersWine(home.path(".wine"))}};
    EXPECT_EQ(findPrefixGames(home.places(), {}).games, expected);
}

// All the prefixes hold the same key, so the results differ just by where a prefix lies, who owns
// it and which executable is in it. The expected list is in the order of the search.
TEST(WinePrefixes, SearchesWineprefixTheHomesWinePlayOnLinuxThenTheOwners) {
    Home home;
    const QByteArray cod2 = R"([Software\\Wow6432Node\\Activision\\Call of Duty 2] 1798857299
"InstallPath"="C:\\CoD2"
)";
    for (const char *prefix : {"own/wine", ".wine", ".PlayOnLinux/wineprefix/Old CoD2",
                               ".PlayOnLinux/wineprefix/Broken", "Games/lutris-cod2"})
        home.prefix(prefix, cod2);
    for (const char *prefix : {"own/wine", ".wine", "Games/lutris-cod2"})
        home.copy(program("version13.exe"), QString(prefix) + "/drive_c/CoD2/CoD2MP_s.exe");
    home.copy(program("version10.exe"),
              ".PlayOnLinux/wineprefix/Old CoD2/drive_c/CoD2/CoD2MP_s.exe");
    // An executable without a version cannot be assigned to 1.0 or 1.3, so this prefix is missing
    // from the expected games.
    home.copy(program("unversioned.exe"),
              ".PlayOnLinux/wineprefix/Broken/drive_c/CoD2/CoD2MP_s.exe");
    // Written without prefix(), so that there is a registry but no drive_c; it must add no game
    // and not stop the search.
    home.write(".PlayOnLinux/wineprefix/No drive/system.reg", RegHeader + cod2);
    // Links that reach prefixes already searched.
    home.link(home.path(".wine"), ".PlayOnLinux/wineprefix/Linked");
    // This owner's folder is the WINEPREFIX again. The game there stays listed once, with the
    // origin and start of the place searched first, not with those of Lutris.
    home.link(home.path("own/wine"), "Games/linked-own");

    const Origin lutris{"Lutris: Call of Duty 2", "Lutris: Call of Duty 2"};
    // A game in an owner's prefix must come back with this start unchanged, its own wine and
    // environment included.
    const Start lutrisStart{Start::Way::Wine,
                            home.path(".local/share/lutris/runners/wine/wine-ge-8-26/bin/wine"),
                            {},
                            home.path("Games/lutris-cod2"),
                            {{"WINEESYNC", "1"}}};
    const QList<OwnedFolder> owners{
        {home.path("Games/linked-own"), lutris, lutrisStart, true},
        {home.path("Games/lutris-cod2"), lutris, lutrisStart, true},
    };
    const QString file = QStringLiteral("/drive_c/CoD2/CoD2MP_s.exe");
    const QList<FoundGame> expected{
        {field::CallOfDuty2v13,
         home.path("own/wine") + file,
         {"Prefix Wine ~/own/wine", "Wine prefix ~/own/wine"},
         playersWine(home.path("own/wine"))},
        {field::CallOfDuty2v13,
         home.path(".wine") + file,
         {"Prefix Wine ~/.wine", "Wine prefix ~/.wine"},
         playersWine(home.path(".wine"))},
        {field::CallOfDuty2v10,
         home.path(".PlayOnLinux/wineprefix/Old CoD2") + file,
         {"PlayOnLinux: Old CoD2", "PlayOnLinux: Old CoD2"},
         playersWine(home.path(".PlayOnLinux/wineprefix/Old CoD2"))},
        {field::CallOfDuty2v13, home.path("Games/lutris-cod2") + file, lutris, lutrisStart},
    };
    // The WINEPREFIX is given with a slash at its end, while the expected origin, prefix and path
    // have none doubled or left over.
    EXPECT_EQ(findPrefixGames(home.places(home.path("own/wine/")), owners).games, expected);
}

// The prefix lies in a second temporary folder, not below the home, so its name cannot be
// shortened with ~. The registry's lower-case c:\ventrilo must still lead to the folder Ventrilo
// on drive C:.
TEST(WinePrefixes, AWineprefixOutsideTheHomeIsShownWhole) {
    Home home;
    Home elsewhere;
    elsewhere.prefix("wine",
                     R"([Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ventrilo] 1
"InstallLocation"="c:\\ventrilo"
)");
    elsewhere.write("wine/drive_c/Ventrilo/Ventrilo.exe", "MZ");
    const QString prefix = elsewhere.path("wine");
    const QList<FoundGame> expected{{field::Ventrilo,
                                     prefix + "/drive_c/Ventrilo/Ventrilo.exe",
                                     {"Prefix Wine " + prefix, "Wine prefix " + prefix},
                                     playersWine(prefix)}};
    EXPECT_EQ(findPrefixGames(home.places(prefix), {}).games, expected);
}

// Each case starts from a prefix whose game is found, then spoils one thing in it. The check
// before the change proves that the empty result after it comes from the change and not from a
// faulty layout.
TEST(WinePrefixes, HostilePrefixesGiveNoGames) {
    const QByteArray cod = R"([Software\\Activision\\Call of Duty] 1
"InstallPath"="C:\\CoD"
)";
    // The path goes into the file as it is, so callers double its backslashes for the registry:
    // "C:\\\\CoD" in the source is C:\\CoD in the file, which means C:\CoD.
    const auto withValue = [](const char *path) {
        return R"([Software\\Activision\\Call of Duty] 1
"InstallPath"=")" +
               QByteArray(path) + "\"\n";
    };
    struct Case {
        const char *name;
        // Gets the home after the valid prefix is laid out. A std::function rather than a plain
        // pointer, since some of the lambdas capture cod or withValue.
        std::function<void(const Home &)> layOut;
    };
    const Case cases[] = {
        {"no system.reg",
         [](const Home &h) {
             QFile::remove(h.path(".wine/system.reg"));
         }},
        {"no drive_c",
         [](const Home &h) {
             QDir(h.path(".wine/drive_c")).removeRecursively();
         }},
        {"system.reg a folder",
         [](const Home &h) {
             QFile::remove(h.path(".wine/system.reg"));
             QDir().mkpath(h.path(".wine/system.reg"));
         }},
        {"system.reg a link loop",
         [](const Home &h) {
             // The old file has to go first, as a link cannot be made under a name in use.
             QFile::remove(h.path(".wine/system.reg"));
             h.link(h.path(".wine/system.reg"), ".wine/system.reg");
         }},
        {"system.reg garbage",
         [](const Home &h) {
             h.write(".wine/system.reg", QByteArray(100000, '\x9c'));
         }},
        {"system.reg without its header",
         [&](const Home &h) {
             // The key itself is valid and its game is on the disk, so the missing header alone
             // must be enough to refuse the file.
             h.write(".wine/system.reg", cod);
         }},
        {"a folder not a drive path",
         [&](const Home &h) {
             h.write(".wine/system.reg", RegHeader + withValue("/home/CoD"));
         }},
        {"a path out of the drive",
         [&](const Home &h) {
             // From drive_c, one step up is .wine and the next is the home, so following the path
             // would reach Out/CoDMP.exe. That file is really there, so the case fails if the
             // search leaves the drive.
             h.write(".wine/system.reg", RegHeader + withValue("C:\\\\..\\\\..\\\\Out"));
             h.write("Out/CoDMP.exe", "MZ");
         }},
        {"a drive without a link",
         [&](const Home &h) {
             h.write(".wine/system.reg", RegHeader + withValue("E:\\\\CoD"));
         }},
        {"a drive link loop",
         [&](const Home &h) {
             h.write(".wine/system.reg", RegHeader + withValue("D:\\\\CoD"));
             h.link(h.path(".wine/dosdevices/d:"), ".wine/dosdevices/d:");
         }},
        {"the executable a folder",
         [](const Home &h) {
             // The name still exists afterwards, so a mere test for existence would take the
             // folder for the game.
             QFile::remove(h.path(".wine/drive_c/CoD/CoDMP.exe"));
             QDir().mkpath(h.path(".wine/drive_c/CoD/CoDMP.exe"));
         }},
        {"a PlayOnLinux folder a link loop",
         [](const Home &h) {
             // Without .wine, the looping link is the one prefix left to look at, and the search
             // has to end there with nothing.
             QDir(h.path(".wine")).removeRecursively();
             h.link(h.path(".PlayOnLinux/wineprefix/loop"), ".PlayOnLinux/wineprefix/loop");
         }},
    };
    for (const Case &c : cases) {
        Home home;
        home.prefix(".wine", cod);
        home.write(".wine/drive_c/CoD/CoDMP.exe", "MZ");
        ASSERT_EQ(findPrefixGames(home.places(), {}).games.size(), 1) << c.name;
        c.layOut(home);
        EXPECT_EQ(findPrefixGames(home.places(), {}).games, QList<FoundGame>()) << c.name;
    }
}

} // namespace
} // namespace vorbix::games
