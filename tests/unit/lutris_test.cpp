// Lutris's games in a fake home: pga.db written by the sqlite3 tool with Lutris's own
// schema, each game's YAML, its runner's runners/<runner>.yml and system.yml as Lutris
// writes them (sections game, system, wine; keys sorted, as its YAML writer does).

#include "common/games/game_records.h"
#include "common/games/lutris.h"
#include "tests/unit/fake_launcher_home.h"

#include <QProcess>

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vorbix::games {
namespace {

using Variables = QList<QPair<QString, QString>>;
using Files = QList<QPair<QString, QByteArray>>;

// The games table has 23 columns, and insertOf fills them by position without naming them, so a
// change of order or number here has to be made there too.
const QByteArray lutrisSchema =
    "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, installer_slug TEXT, "
    "parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated "
    "DATETIME, lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, "
    "configpath TEXT, has_custom_banner INTEGER, has_custom_icon INTEGER, "
    "has_custom_coverart_big INTEGER, playtime REAL, hidden INTEGER, service TEXT, service_id "
    "TEXT, discord_id TEXT);\n"
    "CREATE TABLE categories (id INTEGER PRIMARY KEY, name TEXT UNIQUE);\n"
    "CREATE TABLE games_categories (game_id INTEGER, category_id INTEGER);\n";

// The texts go between single quotes in the SQL as they are, so a name with an apostrophe would
// end its string early. Cases leave installed out unless the row is to be one that Lutris has
// removed.
struct GameRow {
    const char *name;
    const char *runner;
    const char *directory;
    const char *configPath;
    int installed = 1;
};

// Bought on GOG (service gog, its product id), as Lutris's GOG integration records it.
QByteArray insertOf(int id, const GameRow &row) {
    // The platform column follows from the runner, so a row cannot contradict itself: linux gives
    // Linux, and wine gives Windows.
    const bool native = QByteArray(row.runner) == "linux";
    // The first arg puts the id in all three places of %1, so id 1 gives 'game-1' and
    // 'game-1-installer'. The four strings then fill %2 to %5 in a single call, and installed and
    // the config path take %6 and %7. The executable column stays NULL, which leaves the YAML as
    // the one place that names the file to start.
    return QStringLiteral("INSERT INTO games VALUES (%1, '%2', 'game-%1', 'game-%1-installer', "
                          "NULL, '%3', '%4', NULL, '%5', NULL, 1700000500, %6, 1700000000, "
                          "2004, '%7', 0, 0, 0, 1.5, 0, 'gog', '1207658692', NULL);\n")
        .arg(id)
        .arg(QString::fromUtf8(row.name),
             native ? QStringLiteral("Linux") : QStringLiteral("Windows"),
             QString::fromUtf8(row.runner), QString::fromUtf8(row.directory))
        .arg(row.installed)
        .arg(QString::fromUtf8(row.configPath))
        .toUtf8();
}

// These four are relative to the fake home, as its write functions take them; "$HOME/" is put in
// front where a whole path is expected.
const QString lutrisData = QStringLiteral(".local/share/lutris");
const QString lutrisConfig = QStringLiteral(".config/lutris");
const QString flatpakData = QStringLiteral(".var/app/net.lutris.Lutris/data/lutris");
const QString flatpakConfig = QStringLiteral(".var/app/net.lutris.Lutris/config/lutris");

// Ids count from 1 in the order of the list, so the first row is game 1. The test of the order of
// games rests on this.
void writeDatabase(const FakeLauncherHome &home, const QString &data, const QList<GameRow> &rows) {
    QByteArray statements = lutrisSchema;
    for (int i = 0; i < rows.size(); ++i)
        statements += insertOf(i + 1, rows[i]);
    home.sqlite(data + "/pga.db", statements);
}

// A null prefix leaves the key out. The other keys describe the same game whatever is passed, and
// the env section sets DXVK_HUD, so a Wine start expected from this YAML must carry hud. The Wine
// section comes last, where the sorted keys put it, and may be empty to leave the version to the
// runner or to Lutris's default.
QByteArray gameYaml(const char *exe, const char *prefix, const char *wineSection) {
    return QByteArray("game:\n  arch: win64\n  exe: ") + exe +
           (prefix ? QByteArray("\n  prefix: ") + prefix : "") +
           "\n  working_dir: $HOME/Games/unreal-tournament-2004/drive_c/UT2004/System\n"
           "game_slug: unreal-tournament-2004\nname: Unreal Tournament 2004\nrequires: null\n"
           "script:\n  files:\n  - setup: N/A:Select the installer\nslug: unreal-tournament-2004\n"
           "system:\n  env:\n    DXVK_HUD: compiler\nversion: GOG\n" +
           wineSection;
}

// Written with $HOME because the fake home's folder is not known until a test makes one.
// homeRelative strips it where files are laid out, and home.expand or home.expanded fills it in
// where results are compared.
const char *const ut2004Exe = "$HOME/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe";
const char *const ut2004Prefix = "$HOME/Games/unreal-tournament-2004";
const char *const geProton = "wine:\n  version: lutris-GE-Proton8-26-x86_64\n";
// Relative for laying out the file, while geProgram is the same file as an expected result names
// it. Both are built from lutrisData when the program starts, so they have to stay below it in
// this file.
const QString geBuild = lutrisData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine";
const QString geProgram = "$HOME/" + geBuild;
// What the env section of gameYaml comes to in a start. Tests that write a YAML of their own
// without that section expect no variables.
const Variables hud{{"DXVK_HUD", "compiler"}};
// Compared word for word with the text of an unavailable start, and also the beginning of the
// longer text for 32-bit prefixes.
const QString noDefault = "Lutris's default Wine: GE-Proton through umu-run";
// Laid as user.reg or system.reg in folders that are to count as Wine prefixes. Its last line
// makes the prefix 64-bit; the 32-bit case writes a registry of its own with #arch=win32.
const QByteArray prefixRegistry = "WINE REGISTRY Version 2\n;; All keys relative to "
                                  "\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n";

// An empty prefix means that no prefix was found and Wine uses its own default.
Start wineStart(const QString &program, const QString &prefix, const Variables &variables = {}) {
    return {Start::Way::Wine, program, {}, prefix, variables};
}

// Carries the text of what is missing and nothing else: the program, prefix and variables stay
// empty even where the YAML sets a prefix and DXVK_HUD.
Start unavailable(const QString &missing) {
    return {Start::Way::Unavailable, {}, {}, {}, {}, missing};
}

// Has no program, because the game's own file is what gets started, and no prefix, because Wine
// has no part in it.
Start native(const Variables &variables = {}) {
    return {Start::Way::Native, {}, {}, {}, variables};
}

// The text after "Lutris: " is the name in the database row, not one from the YAML: the cases with
// a short YAML have no name there and still expect the row's.
const Origin ut2004Origin{"Lutris: Unreal Tournament 2004", "Lutris: Unreal Tournament 2004"};
const Origin codOrigin{"Lutris: Call of Duty", "Lutris: Call of Duty"};
const Origin utOrigin{"Lutris: Unreal Tournament", "Lutris: Unreal Tournament"};

// "$HOME/" is 6 characters long, so "$HOME/Games/cod" becomes "Games/cod". A path that is already
// relative comes back unchanged, which lets the lists of files mix both spellings.
QString homeRelative(const QString &path) {
    return path.startsWith("$HOME/") ? path.mid(6) : path;
}

void writeFiles(const FakeLauncherHome &home, const Files &files) {
    for (const auto &[path, bytes] : files)
        home.write(homeRelative(path), bytes);
}

// Separate from writeFiles because some cases turn on whether a file may be executed, not just on
// whether it is there.
void writeExecutables(const FakeLauncherHome &home, const QStringList &executables) {
    for (const QString &executable : executables)
        home.writeExecutable(homeRelative(executable));
}

// One installed game each: the row, its YAML, the files on disk, and what is found.
struct LutrisCase {
    const char *what;
    QString data; // where pga.db lies
    GameRow row;
    QString yamlFile;
    QByteArray yaml;
    // Laid out as Windows programs. The case of a native build that may not be executed also puts
    // its binary here, so that the file exists without being one that can be started.
    QStringList windowsPrograms;
    QStringList executables;
    Files files;
    // Compared as lists, so the order counts as well as the content; the same goes for folders.
    QList<FoundGame> games;
    QList<OwnedFolder> folders;
    // Last and with a default, so that the cases that do not set WINEPREFIX can end at their
    // folders.
    QString winePrefix = {}; // WINEPREFIX
};

// The prefix expected is the YAML's where it names one. Without it, WINEPREFIX comes before a
// prefix found near the executable, which is either the folder above its drive_c or a pfx folder
// beside it; with none of these the prefix is empty. The number that opens a FoundGame is the
// field that GameRecords is asked by: 2 is Call of Duty, 7 Unreal Tournament and 8 UT2004.
QList<LutrisCase> lutrisCases() {
    // The start that the cases share when they use gameYaml with the usual prefix and build; the
    // Flatpak case needs its own, since its build lies in another folder.
    const Start withBuild = wineStart(geProgram, ut2004Prefix, hud);
    // The directory $HOME/Games/call-of-duty joined with the YAML's relative exe, drive_c/Program
    // Files/Call of Duty/CoDMP.exe. With user.reg in that directory it is the prefix itself. Once
    // WINEPREFIX names $HOME/.wine-games, the same directory is still owned, but as a plain folder
    // with the flag false, and the game starts in the other prefix.
    const QString codExe = "$HOME/Games/call-of-duty/drive_c/Program Files/Call of Duty/CoDMP.exe";
    // In an OwnedFolder the last value tells a prefix (true) from a plain game directory (false),
    // and the prefix comes first. A directory that is the prefix, or the prefix spelled with ~, is
    // listed once. A program that is no known game, or one whose version cannot be told, still
    // gives its folder, so files in it keep Lutris as their owner; a row with installed at 0 gives
    // neither.
    return {
        {"a Wine game in its own prefix, with a Wine build of Lutris",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "unreal-tournament-2004-1700000000"},
         lutrisConfig + "/games/unreal-tournament-2004-1700000000.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {geBuild},
         {},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true}}},
        {"an executable relative to the directory, no prefix key: the prefix above it",
         lutrisData,
         {"Call of Duty", "wine", "$HOME/Games/call-of-duty", "call-of-duty"},
         lutrisConfig + "/games/call-of-duty.yml",
         QByteArray("game:\n  exe: drive_c/Program Files/Call of Duty/CoDMP.exe\n") + geProton,
         {codExe},
         {geBuild},
         {{"$HOME/Games/call-of-duty/user.reg", prefixRegistry}},
         {{2, codExe, codOrigin, wineStart(geProgram, "$HOME/Games/call-of-duty")}},
         {{"$HOME/Games/call-of-duty", codOrigin, wineStart(geProgram, "$HOME/Games/call-of-duty"),
           true}}},
        {"an executable beside a prefix named pfx: that prefix, and the directory",
         lutrisData,
         {"Call of Duty", "wine", "$HOME/Games/cod", "cod"},
         lutrisConfig + "/games/cod.yml",
         QByteArray("game:\n  exe: game/CoDMP.exe\n") + geProton,
         {"$HOME/Games/cod/game/CoDMP.exe"},
         {geBuild},
         {{"$HOME/Games/cod/pfx/user.reg", prefixRegistry},
          {"$HOME/Games/cod/pfx/drive_c/windows/win.ini", ""}},
         {{2, "$HOME/Games/cod/game/CoDMP.exe", codOrigin,
           wineStart(geProgram, "$HOME/Games/cod/pfx")}},
         {{"$HOME/Games/cod/pfx", codOrigin, wineStart(geProgram, "$HOME/Games/cod/pfx"), true},
          {"$HOME/Games/cod", codOrigin, wineStart(geProgram, "$HOME/Games/cod/pfx"), false}}},
        {"no prefix anywhere: Wine's own, and the directory",
         lutrisData,
         {"Call of Duty", "wine", "$HOME/Games/cod", "cod"},
         lutrisConfig + "/games/cod.yml",
         QByteArray("game:\n  exe: CoDMP.exe\n") + geProton,
         {"$HOME/Games/cod/CoDMP.exe"},
         {geBuild},
         {},
         {{2, "$HOME/Games/cod/CoDMP.exe", codOrigin, wineStart(geProgram, {})}},
         {{"$HOME/Games/cod", codOrigin, wineStart(geProgram, {}), false}}},
        {"no prefix in the YAML: WINEPREFIX before the prefix above the executable",
         lutrisData,
         {"Call of Duty", "wine", "$HOME/Games/call-of-duty", "call-of-duty"},
         lutrisConfig + "/games/call-of-duty.yml",
         QByteArray("game:\n  exe: drive_c/Program Files/Call of Duty/CoDMP.exe\n") + geProton,
         {codExe},
         {geBuild},
         {{"$HOME/Games/call-of-duty/user.reg", prefixRegistry},
          {"$HOME/.wine-games/system.reg", prefixRegistry}},
         {{2, codExe, codOrigin, wineStart(geProgram, "$HOME/.wine-games")}},
         {{"$HOME/.wine-games", codOrigin, wineStart(geProgram, "$HOME/.wine-games"), true},
          {"$HOME/Games/call-of-duty", codOrigin, wineStart(geProgram, "$HOME/.wine-games"),
           false}},
         "$HOME/.wine-games"},
        {"the YAML's prefix wins over the database's directory, which is owned too",
         lutrisData,
         {"Unreal Tournament 2004", "wine", "$HOME/Games/moved-away", "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {geBuild},
         {},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true},
          {"$HOME/Games/moved-away", ut2004Origin, withBuild, false}}},
        {"an executable outside its prefix: the game with Lutris's start, its directory owned",
         lutrisData,
         {"Unreal Tournament 2004", "wine", "$HOME/Games/UT2004", "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml("$HOME/Games/UT2004/System/UT2004.exe", "$HOME/Games/prefixes/ut2004", geProton),
         {"$HOME/Games/UT2004/System/UT2004.exe"},
         {geBuild},
         {{"$HOME/Games/prefixes/ut2004/system.reg", prefixRegistry}},
         {{8, "$HOME/Games/UT2004/System/UT2004.exe", ut2004Origin,
           wineStart(geProgram, "$HOME/Games/prefixes/ut2004", hud)}},
         {{"$HOME/Games/prefixes/ut2004", ut2004Origin,
           wineStart(geProgram, "$HOME/Games/prefixes/ut2004", hud), true},
          {"$HOME/Games/UT2004", ut2004Origin,
           wineStart(geProgram, "$HOME/Games/prefixes/ut2004", hud), false}}},
        {"~ and $GAMEDIR in the YAML, ~ in the database",
         lutrisData,
         {"Unreal Tournament 2004", "wine", "~/Games/unreal-tournament-2004", "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml("$GAMEDIR/drive_c/UT2004/System/UT2004.exe", "~/Games/unreal-tournament-2004",
                  geProton),
         {ut2004Exe},
         {geBuild},
         {},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true}}},
        {"an executable in another letter case than on disk",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml("$HOME/Games/unreal-tournament-2004/drive_c/ut2004/system/ut2004.exe",
                  ut2004Prefix, geProton),
         {ut2004Exe},
         {geBuild},
         {},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true}}},
        {"a native build (runner linux): started as it is, no prefix",
         lutrisData,
         {"Unreal Tournament", "linux", "$HOME/Games/unreal-tournament", "unreal-tournament"},
         lutrisConfig + "/games/unreal-tournament.yml",
         "game:\n  exe: System64/ut-bin-amd64\nlinux: {}\nsystem: {}\n",
         {},
         {"$HOME/Games/unreal-tournament/System64/ut-bin-amd64"},
         {},
         {{7, "$HOME/Games/unreal-tournament/System64/ut-bin-amd64", utOrigin, native()}},
         {{"$HOME/Games/unreal-tournament", utOrigin, native(), false}}},
        {"a native build that may not be executed: its directory only",
         lutrisData,
         {"Unreal Tournament", "linux", "$HOME/Games/unreal-tournament", "unreal-tournament"},
         lutrisConfig + "/games/unreal-tournament.yml",
         "game:\n  exe: System64/ut-bin-amd64\n",
         {"$HOME/Games/unreal-tournament/System64/ut-bin-amd64"},
         {},
         {},
         {},
         {{"$HOME/Games/unreal-tournament", utOrigin, native(), false}}},
        {"a launcher that is no known game: its prefix only",
         lutrisData,
         {"Battle.net", "wine", "$HOME/Games/battlenet", "battlenet"},
         lutrisConfig + "/games/battlenet.yml",
         QByteArray("game:\n  exe: drive_c/Program Files (x86)/Battle.net/Battle.net Launcher.exe\n"
                    "  prefix: $HOME/Games/battlenet\n") +
             geProton,
         {"$HOME/Games/battlenet/drive_c/Program Files (x86)/Battle.net/Battle.net Launcher.exe"},
         {geBuild},
         {},
         {},
         {{"$HOME/Games/battlenet",
           {"Lutris: Battle.net", "Lutris: Battle.net"},
           wineStart(geProgram, "$HOME/Games/battlenet"),
           true}}},
        {"a Call of Duty 2 whose version cannot be told: no field",
         lutrisData,
         {"Call of Duty 2", "wine", "$HOME/Games/cod2", "cod2"},
         lutrisConfig + "/games/cod2.yml",
         QByteArray("game:\n  exe: $HOME/Games/cod2/drive_c/CoD2/CoD2MP_s.exe\n"
                    "  prefix: $HOME/Games/cod2\n") +
             geProton,
         {"$HOME/Games/cod2/drive_c/CoD2/CoD2MP_s.exe"},
         {geBuild},
         {},
         {},
         {{"$HOME/Games/cod2",
           {"Lutris: Call of Duty 2", "Lutris: Call of Duty 2"},
           wineStart(geProgram, "$HOME/Games/cod2"),
           true}}},
        {"a game Lutris no longer has installed",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004", 0},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {geBuild},
         {},
         {},
         {}},
        {"no config folder: the YAML in the data folder",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         lutrisData + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {geBuild},
         {},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true}}},
        {"the Flatpak, with a Wine build of its own",
         flatpakData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         flatpakConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {flatpakData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine"},
         {},
         {{8, ut2004Exe, ut2004Origin,
           wineStart("$HOME/" + flatpakData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine",
                     ut2004Prefix, hud)}},
         {{ut2004Prefix, ut2004Origin,
           wineStart("$HOME/" + flatpakData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine",
                     ut2004Prefix, hud),
           true}}},
    };
}

void layOut(const FakeLauncherHome &home, const LutrisCase &game) {
    writeDatabase(home, game.data, {game.row});
    home.write(game.yamlFile, game.yaml);
    for (const QString &program : game.windowsPrograms)
        home.writeWindowsProgram(homeRelative(program));
    writeExecutables(home, game.executables);
    writeFiles(home, game.files);
    // Made even when no file lies in it, as with $HOME/Games/moved-away, which would otherwise not
    // exist and could not be owned. The row itself keeps its ~, while here
    // "~/Games/unreal-tournament-2004" becomes "Games/unreal-tournament-2004" for the fake home.
    home.makeFolder(homeRelative(QString::fromUtf8(game.row.directory).replace("~/", "$HOME/")));
}

TEST(LutrisGames, EachInstallIsFoundAsLutrisStartsIt) {
    for (const LutrisCase &game : lutrisCases()) {
        SCOPED_TRACE(game.what);
        // A new home for each case, so that no file of an earlier one can be found by a later one.
        const FakeLauncherHome home;
        layOut(home, game);
        Places places = home.places();
        places.winePrefix = home.expand(game.winePrefix);
        // An empty optional means that the records could not be read for now, and is treated here
        // like finding nothing. The tests with a locked database are where the difference counts.
        const Finds finds = findLutrisGames(places).value_or(Finds{});
        EXPECT_EQ(finds.games, home.expanded(game.games));
        EXPECT_EQ(finds.folders, home.expanded(game.folders));
    }
}

// A file the player picks in a game's directory, outside its prefix, starts as Lutris
// starts the game.
TEST(LutrisGames, AFileInTheDirectoryOutsideThePrefixIsLutriss) {
    const FakeLauncherHome home;
    writeDatabase(home, lutrisData,
                  {{"Unreal Tournament 2004", "wine", "$HOME/Games/UT2004", "ut2004"}});
    home.write(
        lutrisConfig + "/games/ut2004.yml",
        gameYaml("$HOME/Games/UT2004/System/UT2004.exe", "$HOME/Games/prefixes/ut2004", geProton));
    home.writeWindowsProgram("Games/UT2004/System/UT2004.exe");
    // No record names this file. It can be given an owner only through the directory it lies in,
    // since the YAML names UT2004.exe and the prefix is elsewhere.
    home.writeWindowsProgram("Games/UT2004/System/UT2004Editor.exe");
    home.write("Games/prefixes/ut2004/system.reg", prefixRegistry);
    home.writeExecutable(geBuild);

    const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
    // ownerOf answers from the games and folders just found, without reading Lutris's files again.
    const FoundGames found{finds.games, finds.folders};
    const std::optional<Owner> owner =
        found.ownerOf(home.path("Games/UT2004/System/UT2004Editor.exe"));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->origin, ut2004Origin);
    // The prefix lies outside the folder that holds the file, so it has to come from the record of
    // the game and cannot be worked out from the file's path.
    EXPECT_EQ(owner->start,
              home.expanded(wineStart(geProgram, "$HOME/Games/prefixes/ut2004", hud)));
}

// The Wine version Lutris takes: the game's wine: version, else its runner's
// (runners/wine.yml), else Lutris's default, GE-Proton through umu-run; and how it runs
// each. The game is UT2004 in its own prefix, bought on GOG.
struct VersionCase {
    // The fields from files on have defaults, so a case names just what it changes; but they are
    // filled by position, so one that sets flatpak has to spell out arch and systemRoot as well.
    const char *what;
    QByteArray sections; // the game's YAML below its game section
    QStringList executables;
    Files files = {};
    Start start = {};
    // Goes into the YAML as it is. With "auto" the YAML decides nothing, and the #arch line in the
    // prefix's registry does.
    const char *arch = "win64";
    // A folder that stands for the root of the system, so that a case can place a umu-run or a
    // Wine of the system without touching the real one: $HOME/root/opt/wine-staging/bin/wine plays
    // /opt/wine-staging/bin/wine.
    QString systemRoot = {};
    // Moves both the database and the game's YAML to the Flatpak's folders.
    bool flatpak = false;
};

const QString umuRun = lutrisData + "/runtime/umu/umu-run";
const QString umuProgram = "$HOME/" + umuRun;
const QString runnerYaml = lutrisConfig + "/runners/wine.yml";
// The folder of a Proton build. Cases add its proton script and files/bin/wine separately, because
// a build that has the first without the second has to be refused.
const QString protonBuild = lutrisData + "/runners/wine/GE-Proton9-20";

// The variables are compared in this order. WINEARCH repeats the YAML's arch, STORE comes from the
// service that insertOf writes, and GAMEID is umu-default unless umu's database or the player
// gives another. PROTONPATH is either the bare name GE-Proton, which leaves the build to umu, or
// the path of an installed one.
Start umuStart(const QString &program, const QString &protonPath,
               const QString &gameId = "umu-default") {
    return {
        Start::Way::Umu,
        program,
        {},
        ut2004Prefix,
        {{"WINEARCH", "win64"}, {"PROTONPATH", protonPath}, {"GAMEID", gameId}, {"STORE", "gog"}}};
}

// A version that is named but cannot be run gives an unavailable start that says what is missing;
// it does not fall through to the next choice. The one name passed over is ge-proton in the game's
// YAML, which leaves the choice to the runner's. A Proton build always goes through umu-run, so it
// is unavailable without one even when it is fully installed.
QList<VersionCase> versionCases() {
    // The build the runner's YAML asks for. It differs from geBuild so that the result shows which
    // of the two levels was followed, also when both are installed.
    const QString build72 = lutrisData + "/runners/wine/lutris-7.2-2-x86_64/bin/wine";
    // No variables here, since the YAML of these cases has no env section unless the case adds
    // one.
    const Start with72 = wineStart("$HOME/" + build72, ut2004Prefix);
    // The folder's name, space included, is the very text that the YAML gives as its version.
    const QString steamProton = ".local/share/Steam/steamapps/common/Proton 9.0";
    // Of the two entries for umu's database, the one with the row's product id 1207658692 must
    // win, so GAMEID is umu-13230 and not umu-2620. In the case with variables on every level, the
    // runner's DXVK_HUD of compiler replaces the system's fps, its STORE of egs stands instead of
    // gog, and the game's UMU_ID both stays and becomes GAMEID. The player's variables come first,
    // sorted by name, followed by those that Lutris adds.
    return {
        {"the game's version, a Wine build of Lutris",
         geProton,
         {geBuild},
         {},
         wineStart(geProgram, ut2004Prefix)},
        {"no version of its own: its runner's",
         "",
         {build72},
         {{runnerYaml, "wine:\n  version: lutris-7.2-2-x86_64\n"}},
         with72},
        {"the game's version before its runner's",
         geProton,
         {geBuild, build72},
         {{runnerYaml, "wine:\n  version: lutris-7.2-2-x86_64\n"}},
         wineStart(geProgram, ut2004Prefix)},
        {"ge-proton in the game counts as none: its runner's",
         "wine:\n  version: ge-proton\n",
         {build72, umuRun},
         {{runnerYaml, "wine:\n  version: lutris-7.2-2-x86_64\n"}},
         with72},
        {"no version anywhere: Lutris's default, GE-Proton through the umu-run of its runtime",
         "",
         {umuRun},
         {},
         umuStart(umuProgram, "GE-Proton")},
        {"Lutris's default without umu-run: unavailable, never the system's Wine",
         "",
         {},
         {},
         unavailable(noDefault)},
        {"the runner's ge-proton, umu-run in PATH before the runtime's",
         "",
         {"$HOME/root/usr/bin/umu-run", umuRun},
         {{runnerYaml, "wine:\n  version: ge-proton\n"}},
         umuStart("$HOME/root/usr/bin/umu-run", "GE-Proton"),
         "win64",
         "$HOME/root"},
        {"umu in a system share, as umu_run.py",
         "",
         {"$HOME/root/usr/share/umu/umu_run.py"},
         {},
         umuStart("$HOME/root/usr/share/umu/umu_run.py", "GE-Proton"),
         "win64",
         "$HOME/root"},
        {"a Proton build in Lutris's Wine folder: through umu-run, in PROTONPATH",
         "wine:\n  version: GE-Proton9-20\n",
         {protonBuild + "/proton", protonBuild + "/files/bin/wine", umuRun},
         {},
         umuStart(umuProgram, "$HOME/" + protonBuild)},
        {"Steam's Proton in a Steam library",
         "wine:\n  version: Proton 9.0\n",
         {steamProton + "/proton", steamProton + "/files/bin/wine", umuRun},
         {},
         umuStart(umuProgram, "$HOME/" + steamProton)},
        {"a Proton build without umu-run",
         "wine:\n  version: GE-Proton9-20\n",
         {protonBuild + "/proton", protonBuild + "/files/bin/wine"},
         {},
         unavailable("Lutris's Wine version GE-Proton9-20 through umu-run")},
        {"a Proton build without its Wine",
         "wine:\n  version: GE-Proton9-20\n",
         {protonBuild + "/proton", umuRun},
         {},
         unavailable("Lutris's Wine version GE-Proton9-20, a Proton build without its Wine")},
        {"a named build that is not installed: unavailable, not Lutris's default",
         geProton,
         {umuRun},
         {},
         unavailable("Lutris's Wine version lutris-GE-Proton8-26-x86_64")},
        {"system: the wine in PATH",
         "wine:\n  version: system\n",
         {},
         {},
         wineStart("wine", ut2004Prefix)},
        {"a Wine of the system at its place",
         "wine:\n  version: winehq-staging\n",
         {"$HOME/root/opt/wine-staging/bin/wine"},
         {},
         wineStart("$HOME/root/opt/wine-staging/bin/wine", ut2004Prefix),
         "win64",
         "$HOME/root"},
        {"a Wine of the system that is not there",
         "wine:\n  version: winehq-staging\n",
         {},
         {},
         unavailable("Lutris's Wine version winehq-staging: /opt/wine-staging/bin/wine"),
         "win64",
         "$HOME/root"},
        {"custom: the custom Wine path",
         "wine:\n  custom_wine_path: $HOME/wine-9/bin/wine\n  version: custom\n",
         {"$HOME/wine-9/bin/wine"},
         {},
         wineStart("$HOME/wine-9/bin/wine", ut2004Prefix)},
        {"a 32-bit prefix by the YAML: Lutris will not run Proton there",
         "",
         {umuRun},
         {},
         unavailable(noDefault + ", which Lutris does not run in a 32-bit prefix"),
         "win32"},
        {"a 32-bit prefix by its registry, the YAML leaving it to Lutris",
         "",
         {umuRun},
         {{QString(ut2004Prefix) + "/system.reg",
           "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n"}},
         unavailable(noDefault + ", which Lutris does not run in a 32-bit prefix"),
         "auto"},
        {"umu's id for the game from Lutris's copy of umu's database",
         "",
         {umuRun},
         {{lutrisData + "/runtime/umu-games/umu-games.json",
           R"([{"title": "Call of Duty", "store": "gog", "appid": "1207658643", "umu_id": "umu-2620"},
{"title": "Unreal Tournament 2004", "store": "gog", "appid": "1207658692", "umu_id": "umu-13230"}])"}},
         umuStart(umuProgram, "GE-Proton", "umu-13230")},
        {"the player's variables of every level, UMU_ID and STORE among them",
         "system:\n  env:\n    UMU_ID: umu-13230\n",
         {umuRun},
         {{lutrisConfig + "/system.yml",
           "system:\n  env:\n    DXVK_HUD: fps\n    SDL_VIDEODRIVER: x11\n"},
          {runnerYaml, "system:\n  env:\n    DXVK_HUD: compiler\n    STORE: egs\nwine:\n  version: "
                       "ge-proton\n"}},
         {Start::Way::Umu,
          umuProgram,
          {},
          ut2004Prefix,
          {{"DXVK_HUD", "compiler"},
           {"SDL_VIDEODRIVER", "x11"},
           {"STORE", "egs"},
           {"UMU_ID", "umu-13230"},
           {"WINEARCH", "win64"},
           {"PROTONPATH", "GE-Proton"},
           {"GAMEID", "umu-13230"}}}},
        {"the Flatpak's system version is the Wine inside it",
         "wine:\n  version: system\n",
         {},
         {},
         unavailable("Lutris's Wine version system, the Wine inside Lutris's Flatpak"),
         "win64",
         {},
         true},
        {"the Flatpak's umu-run is in its own runtime, not in PATH",
         "",
         {"$HOME/root/usr/bin/umu-run", flatpakData + "/runtime/umu/umu-run"},
         {},
         umuStart("$HOME/" + flatpakData + "/runtime/umu/umu-run", "GE-Proton"),
         "win64",
         "$HOME/root",
         true},
    };
}

TEST(LutrisGames, TheWineVersionAsLutrisTakesIt) {
    for (const VersionCase &c : versionCases()) {
        SCOPED_TRACE(c.what);
        const FakeLauncherHome home;
        writeDatabase(home, c.flatpak ? flatpakData : lutrisData,
                      {{"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"}});
        // Written here and not with gameYaml, because the arch varies and the DXVK_HUD of that
        // YAML would turn up in the Wine and umu starts. The sections follow the game section
        // directly, so with an empty text the game sets no version.
        home.write((c.flatpak ? flatpakConfig : lutrisConfig) + "/games/ut2004.yml",
                   QByteArray("game:\n  arch: ") + c.arch + "\n  exe: " + ut2004Exe +
                       "\n  prefix: " + ut2004Prefix + "\n" + c.sections);
        home.writeWindowsProgram(homeRelative(ut2004Exe));
        // A Steam library is there in all of the cases, so the ones that expect no Proton cannot
        // pass merely because Steam is absent.
        home.makeFolder(".local/share/Steam/steamapps");
        writeExecutables(home, c.executables);
        writeFiles(home, c.files);
        Places places = home.places();
        // Taken from Places, so the programs installed on the machine that runs the test do not
        // decide the result.
        places.systemRoot = home.expand(c.systemRoot);

        const Finds finds = findLutrisGames(places).value_or(Finds{});
        // The game is found in every case, even with an unavailable start; the version decides how
        // it starts, not whether it is known.
        EXPECT_EQ(finds.games,
                  home.expanded(QList<FoundGame>{{8, ut2004Exe, ut2004Origin, c.start}}));
        EXPECT_EQ(finds.folders,
                  home.expanded(QList<OwnedFolder>{{ut2004Prefix, ut2004Origin, c.start, true}}));
    }
}

// A GOG Linux build that Lutris installed records its start script, $GAMEDIR/ut2004.sh:
// the script is the path, started as it is; the game is the one known game whose native
// executables lie in the game's directory.
struct ScriptCase {
    const char *what;
    // As the YAML gives it, so $GAMEDIR is still to be replaced by the directory in the database
    // row.
    const char *exe;
    QStringList executables;
    // Written without the right to execute, which is what sets them apart from executables.
    QStringList plainFiles;
    QList<FoundGame> games;
};

TEST(LutrisGames, ANativeBuildIsFoundThroughItsStartScript) {
    const QString directory = "$HOME/Games/gog/unreal-tournament-2004";
    const QString script = directory + "/ut2004.sh";
    // The script's name tells nothing by itself; this file beside it is what makes the game
    // UT2004.
    const QString binary = directory + "/System/ut2004-bin-linux-amd64";
    // With ut2004-bin-linux-amd64 alone, the script is field 8. Adding ut-bin-amd64, the binary of
    // field 7, makes two known games, and a guess between them could be wrong, so no game is
    // given. Both the script and the binary must be executable, and a script in $HOME/bin is not
    // judged by binaries in a directory it does not lie in.
    const ScriptCase cases[] = {
        {"the script, told by the game's binary beside it",
         "$GAMEDIR/ut2004.sh",
         {script, binary},
         {},
         {{8, script, ut2004Origin, native()}}},
        {"binaries of two known games: neither",
         "$GAMEDIR/ut2004.sh",
         {script, binary, directory + "/System64/ut-bin-amd64"},
         {},
         {}},
        {"no known binary: no game",
         "$GAMEDIR/ut2004.sh",
         {script, directory + "/System/ucc-bin"},
         {},
         {}},
        {"a binary that may not be executed tells nothing",
         "$GAMEDIR/ut2004.sh",
         {script},
         {binary},
         {}},
        {"a script that may not be executed", "$GAMEDIR/ut2004.sh", {binary}, {script}, {}},
        {"a script outside the game's directory is not told by it",
         "$HOME/bin/ut2004.sh",
         {"$HOME/bin/ut2004.sh", binary},
         {},
         {}},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.what);
        const FakeLauncherHome home;
        // The runner is linux, which is what makes this a native build; the directory is the one
        // that $GAMEDIR and the search for binaries refer to.
        writeDatabase(home, lutrisData,
                      {{"Unreal Tournament 2004", "linux", "$HOME/Games/gog/unreal-tournament-2004",
                        "unreal-tournament-2004-gog-1700000000"}});
        home.write(lutrisConfig + "/games/unreal-tournament-2004-gog-1700000000.yml",
                   QByteArray("game:\n  args: -nohomedir\n  exe: ") + c.exe +
                       "\n  working_dir: $HOME/Games/gog/unreal-tournament-2004\nlinux: {}\n"
                       "system: {}\n");
        writeExecutables(home, c.executables);
        // The same kind of file as a script, but laid out with write, so it may not be executed.
        for (const QString &file : c.plainFiles)
            home.write(homeRelative(file), "#!/bin/sh\n");

        const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
        EXPECT_EQ(finds.games, home.expanded(c.games));
        // The directory belongs to Lutris in all of these cases, including those that give no
        // game.
        EXPECT_EQ(finds.folders,
                  home.expanded(QList<OwnedFolder>{{directory, ut2004Origin, native(), false}}));
    }
}

// Lutris follows XDG_DATA_HOME (pga.db, runners/) and XDG_CONFIG_HOME (games/, runners/*.yml)
// where its folder is there, else keeps its settings beside its data; the Flatpak keeps its
// own places whatever they say.
struct XdgCase {
    const char *what;
    QString dataHome;
    QString configHome;
    // The path of pga.db itself, relative to the home; the test cuts off the file name before it
    // calls writeDatabase, which adds it again.
    QString database;
    Files files;
    QStringList executables;
    // Just the games are compared here: a start with the right build already shows that the
    // database, the game's YAML, the runner's YAML and the runners folder were each found.
    QList<FoundGame> games;
};

TEST(LutrisGames, ItsFoldersFollowXdgAsLutrisDoes) {
    const QString xdgData = "$HOME/xdg/data";
    const QString xdgConfig = "$HOME/xdg/config";
    // Has no Wine section, so the version has to come from runners/wine.yml. If that file were
    // looked for in the wrong folder, the start would turn into Lutris's default.
    const QByteArray yaml = gameYaml(ut2004Exe, ut2004Prefix, "");
    const QByteArray runner = "wine:\n  version: lutris-7.2-2-x86_64\n";
    // The second case puts other/settings.ini into XDG_CONFIG_HOME so that the folder exists but
    // has no lutris folder in it, which is what sends the settings back beside the data. The third
    // has a complete record in the usual places and still expects no game, because XDG_DATA_HOME
    // points elsewhere.
    const XdgCase cases[] = {
        {"both XDG folders: the database and builds in one, the settings in the other",
         xdgData,
         xdgConfig,
         "xdg/data/lutris/pga.db",
         {{xdgConfig + "/lutris/games/ut2004.yml", yaml},
          {xdgConfig + "/lutris/runners/wine.yml", runner}},
         {xdgData + "/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine"},
         {{8, ut2004Exe, ut2004Origin,
           wineStart(xdgData + "/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine", ut2004Prefix,
                     hud)}}},
        {"no lutris folder in XDG_CONFIG_HOME: the settings beside the data",
         xdgData,
         xdgConfig,
         "xdg/data/lutris/pga.db",
         {{xdgData + "/lutris/games/ut2004.yml", yaml},
          {xdgData + "/lutris/runners/wine.yml", runner},
          {xdgConfig + "/other/settings.ini", ""}},
         {xdgData + "/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine"},
         {{8, ut2004Exe, ut2004Origin,
           wineStart(xdgData + "/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine", ut2004Prefix,
                     hud)}}},
        {"records in ~/.local/share are not Lutris's when XDG_DATA_HOME is elsewhere",
         xdgData,
         {},
         ".local/share/lutris/pga.db",
         {{lutrisConfig + "/games/ut2004.yml", yaml}},
         {},
         {}},
        {"the Flatpak's places whatever XDG says",
         xdgData,
         xdgConfig,
         flatpakData + "/pga.db",
         {{flatpakConfig + "/games/ut2004.yml", yaml},
          {flatpakConfig + "/runners/wine.yml", runner}},
         {flatpakData + "/runners/wine/lutris-7.2-2-x86_64/bin/wine"},
         {{8, ut2004Exe, ut2004Origin,
           wineStart("$HOME/" + flatpakData + "/runners/wine/lutris-7.2-2-x86_64/bin/wine",
                     ut2004Prefix, hud)}}},
    };
    for (const XdgCase &c : cases) {
        SCOPED_TRACE(c.what);
        const FakeLauncherHome home;
        // "xdg/data/lutris/pga.db" becomes "xdg/data/lutris", the folder that writeDatabase
        // expects.
        writeDatabase(home, QFileInfo(c.database).path(),
                      {{"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"}});
        writeFiles(home, c.files);
        writeExecutables(home, c.executables);
        // Present in every case, so that an empty result comes from where the records lie and not
        // from a game that is gone.
        home.writeWindowsProgram(homeRelative(ut2004Exe));
        Places places = home.places();
        // Handed over in Places and not set in the environment, so the cases do not affect one
        // another or depend on the settings of the user who runs them.
        places.dataHome = home.expand(c.dataHome);
        places.configHome = home.expand(c.configHome);
        EXPECT_EQ(findLutrisGames(places).value_or(Finds{}).games, home.expanded(c.games));
    }
}

// Both installs of Lutris count: Lutris's own first, then the Flatpak, each in the
// order the games were added.
TEST(LutrisGames, LutrisItselfBeforeItsFlatpakAndGamesInTheirOrder) {
    const FakeLauncherHome home;
    // Written before Lutris's own database, so that the expected order cannot come about merely
    // from the order in which the files were made.
    writeDatabase(home, flatpakData, {{"Call of Duty", "wine", "$HOME/Games/cod", "cod"}});
    writeDatabase(home, lutrisData,
                  {{"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
                   {"UT2004 second copy", "wine", "$HOME/Games/ut2004-b", "ut2004-b"}});
    // Lies beside the Flatpak's data, as there is no config folder for it in this home.
    home.write(flatpakData + "/games/cod.yml", "game:\n  exe: drive_c/CoD/CoDMP.exe\n");
    home.write(lutrisConfig + "/games/ut2004.yml", gameYaml(ut2004Exe, ut2004Prefix, ""));
    // Names no prefix, so the exe is taken relative to the row's directory, $HOME/Games/ut2004-b.
    home.write(lutrisConfig + "/games/ut2004-b.yml",
               "game:\n  exe: drive_c/UT2004/System/UT2004.exe\n");
    home.writeWindowsProgram("Games/cod/drive_c/CoD/CoDMP.exe");
    home.writeWindowsProgram(homeRelative(ut2004Exe));
    home.writeWindowsProgram("Games/ut2004-b/drive_c/UT2004/System/UT2004.exe");

    const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
    // Neither a version nor umu-run is there, so all three are found with an unavailable start.
    // The fields come as 8, 8, 2, which shows that the list is not sorted by field.
    const QList<FoundGame> expected{
        {8, ut2004Exe, ut2004Origin, unavailable(noDefault)},
        {8,
         "$HOME/Games/ut2004-b/drive_c/UT2004/System/UT2004.exe",
         {"Lutris: UT2004 second copy", "Lutris: UT2004 second copy"},
         unavailable(noDefault)},
        {2, "$HOME/Games/cod/drive_c/CoD/CoDMP.exe", codOrigin, unavailable(noDefault)},
    };
    EXPECT_EQ(finds.games, home.expanded(expected));
    // Has to stop the test on failure, because the next line reads the entry at index 2.
    ASSERT_EQ(finds.folders.size(), 3);
    EXPECT_EQ(finds.folders[2].folder, home.expand("$HOME/Games/cod"));
}

// A working install that each hostile change spoils: the change gives nothing.
struct HostileCase {
    const char *what;
    // A plain function pointer, which takes the lambdas below as long as they capture nothing, and
    // a named function such as cutDatabase.
    void (*spoil)(const FakeLauncherHome &);
};

// Sets no Wine version, so the start is unavailable, but the game and its folder are found, which
// is all that the tests built on this need.
void layOutWorkingInstall(const FakeLauncherHome &home) {
    writeDatabase(home, lutrisData, {{"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"}});
    home.write(lutrisConfig + "/games/ut2004.yml", gameYaml(ut2004Exe, ut2004Prefix, ""));
    home.writeWindowsProgram(homeRelative(ut2004Exe));
}

void cutDatabase(const FakeLauncherHome &home) {
    QFile database(home.path(lutrisData + "/pga.db"));
    // Makes sure that there is something to cut: a file of 4096 bytes or less would come through
    // the resize whole, or be made longer, and the case would show nothing.
    ASSERT_GT(database.size(), 4096);
    ASSERT_TRUE(database.resize(4096));
}

const HostileCase hostileCases[] = {
    {"no pga.db",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(lutrisData + "/pga.db"));
     }},
    {"pga.db is no database",
     [](const FakeLauncherHome &home) {
         home.write(lutrisData + "/pga.db", "SQLite format 3 but not really\n");
     }},
    {"pga.db cut short", cutDatabase},
    {"pga.db without a games table",
     [](const FakeLauncherHome &home) {
         // The old file has to go first: home.sqlite runs its statements on a database that is
         // already there, as the UPDATE cases below rely on, and the games table would remain.
         QFile::remove(home.path(lutrisData + "/pga.db"));
         home.sqlite(lutrisData + "/pga.db", "CREATE TABLE sources (id INTEGER PRIMARY KEY);\n");
     }},
    {"a huge pga.db",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(lutrisData + "/pga.db"));
         home.writeHuge(lutrisData + "/pga.db", 200 * 1024 * 1024);
     }},
    {"pga.db a symlink loop",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(lutrisData + "/pga.db"));
         // The link points at its own path, so opening it fails in the system with too many levels
         // of links. The file is removed first because its name must be free for the link.
         home.link(lutrisData + "/pga.db", "$HOME/" + lutrisData + "/pga.db");
     }},
    {"pga.db a folder",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(lutrisData + "/pga.db"));
         home.makeFolder(lutrisData + "/pga.db");
     }},
    {"the YAML indented with tabs",
     [](const FakeLauncherHome &home) {
         // The same values as in the working YAML; only the tabs, which YAML does not allow as
         // indentation, spoil it.
         home.write(lutrisConfig + "/games/ut2004.yml",
                    "game:\n\texe: $HOME/Games/unreal-tournament-2004/drive_c/UT2004/System/"
                    "UT2004.exe\n\tprefix: $HOME/Games/unreal-tournament-2004\n");
     }},
    {"the YAML cut short",
     [](const FakeLauncherHome &home) {
         // The quoted text is never closed, so the parser reaches the end of the file inside a
         // string.
         home.write(lutrisConfig + "/games/ut2004.yml", "game:\n  exe: \"$HOME/Games/unre");
     }},
    {"the YAML a list",
     [](const FakeLauncherHome &home) {
         // Valid YAML, but its top level is a list, so there is no game key to look up.
         home.write(lutrisConfig + "/games/ut2004.yml", "- game\n- wine\n");
     }},
    {"game: exe a mapping",
     [](const FakeLauncherHome &home) {
         // The prefix is still good and its folder exists, yet with an exe that is no text the
         // whole record is dropped and the prefix is not owned either.
         home.write(lutrisConfig + "/games/ut2004.yml",
                    "game:\n  exe:\n    path: x\n  prefix: $HOME/Games/unreal-tournament-2004\n");
     }},
    {"a huge YAML",
     [](const FakeLauncherHome &home) {
         home.writeHuge(lutrisConfig + "/games/ut2004.yml", 6 * 1024 * 1024);
     }},
    {"the YAML a symlink loop",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(lutrisConfig + "/games/ut2004.yml"));
         home.link(lutrisConfig + "/games/ut2004.yml",
                   "$HOME/" + lutrisConfig + "/games/ut2004.yml");
     }},
    {"a config path that leaves the games folder",
     [](const FakeLauncherHome &home) {
         // This path leads out of the games folder and back to the same good ut2004.yml. Nothing
         // is missing, so the game stays away only if the path itself is refused.
         home.sqlite(lutrisData + "/pga.db", "UPDATE games SET configpath = '../games/ut2004';\n");
     }},
    {"a config path in Latin-1",
     [](const FakeLauncherHome &home) {
         // The bytes are u, t, 0xe9, o. In UTF-8, 0xe9 opens a sequence of three bytes, and o
         // cannot continue it, so the column is not valid text.
         home.sqlite(lutrisData + "/pga.db",
                     "UPDATE games SET configpath = CAST(X'7574e96f' AS TEXT);\n");
         const QByteArray games = QFile::encodeName(home.path(lutrisConfig + "/games/"));
         // Gives the YAML exactly the bytes that the column now holds, so the record is not passed
         // over just because its file is absent. It is renamed through the C library because a
         // QString cannot carry the lone byte 0xe9 unchanged.
         ASSERT_EQ(::rename(games + "ut2004.yml", games + "ut\xe9o.yml"), 0);
     }},
    {"no prefix folder",
     [](const FakeLauncherHome &home) {
         // The executable lies below this folder and goes with it; the database and the YAML stay
         // as they were.
         QDir(home.path("Games/unreal-tournament-2004")).removeRecursively();
     }},
};

TEST(LutrisGames, HostileRecordsGiveNothing) {
    for (const HostileCase &hostile : hostileCases) {
        SCOPED_TRACE(hostile.what);
        const FakeLauncherHome home;
        layOutWorkingInstall(home);
        // Shows that the install is found before it is spoiled, so that the empty result
        // afterwards is due to the change. It has to be an ASSERT, since the rest of the case
        // means nothing without it.
        ASSERT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games.size(), 1);
        hostile.spoil(home);
        const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
        EXPECT_EQ(finds.games, QList<FoundGame>());
        // The folder must be gone as well as the game: a record that cannot be relied on may not
        // claim files for Lutris.
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

// Root reads a file whatever its mode, so only another user can show this.
TEST(LutrisGames, AnUnreadableDatabaseGivesNothing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files of mode 000";
    const FakeLauncherHome home;
    layOutWorkingInstall(home);
    // An empty set of permissions is mode 000, which shuts out the owner too.
    QFile(home.path(lutrisData + "/pga.db")).setPermissions({});
    EXPECT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games, QList<FoundGame>());
}

// Another program holding pga.db in an exclusive transaction, as Lutris does while it
// writes, until it is destroyed.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString &database) {
        holder.start("sqlite3", {database});
        if (!holder.waitForStarted())
            return;
        // sqlite3 runs its input in order, so the word held is printed after the transaction has
        // begun and the update has been made; seeing it means that the lock is in place.
        holder.write("BEGIN EXCLUSIVE;\nUPDATE games SET year = 2005;\nSELECT 'held';\n");
        QByteArray said;
        // The word may arrive in pieces, so the output is gathered until it is complete. Each wait
        // lasts at most 10 seconds and ends the loop if nothing comes, which leaves held false.
        while (!said.contains("held") && holder.waitForReadyRead(10000))
            said += holder.readAllStandardOutput();
        held = said.contains("held");
    }
    ~DatabaseLock() {
        // Commits and quits, then waits for the process to end, so that the database is free again
        // by the time the destructor returns. The test that reads it right after the lock's block
        // depends on that.
        holder.write("COMMIT;\n.quit\n");
        holder.closeWriteChannel();
        holder.waitForFinished();
    }
    // Stays false if sqlite3 did not start or never reported the lock, so a test has to check it
    // before it relies on the lock.
    bool held = false;

private:
    QProcess holder;
};

// The games are not found while it is held, without waiting for the lock, and are found
// once it goes.
TEST(LutrisGames, ALockedDatabaseIsNoneKnownUntilItIsReleased) {
    const FakeLauncherHome home;
    layOutWorkingInstall(home);
    {
        const DatabaseLock lock(home.path(lutrisData + "/pga.db"));
        ASSERT_TRUE(lock.held);
        // No value at all, unlike the empty Finds of a spoiled record: this tells the caller that
        // the records cannot be read for now, not that Lutris has no games.
        EXPECT_EQ(findLutrisGames(home.places()).has_value(), false);
    }
    // The holder's update changed the year of the game and nothing that the search depends on, so
    // the same one game is found.
    EXPECT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games.size(), 1);
}

// A join asks the records the client keeps: while Lutris holds its database, the owner of
// its game is still Lutris, from the last read; a client that never read them knows none.
TEST(LutrisGames, AJoinWhileTheDatabaseIsLockedAsksLutrissLastRead) {
    const FakeLauncherHome home;
    layOutWorkingInstall(home);
    const QString exe = home.expand(ut2004Exe);
    GameRecords records(home.places());
    // Has to come before the lock: this is the successful read that the later answers fall back
    // on.
    ASSERT_TRUE(records.ownerOf(exe));

    const DatabaseLock lock(home.path(lutrisData + "/pga.db"));
    ASSERT_TRUE(lock.held);
    // The new read fails on the lock and must leave the earlier games in place, not replace them
    // with an empty list.
    EXPECT_EQ(records.readAgain().forField(8).size(), 1);
    const std::optional<Owner> owner = records.ownerOf(exe);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->origin, ut2004Origin);
    // The whole owner is kept from the last read, its start included; it is unavailable because
    // this home has no umu-run.
    EXPECT_EQ(owner->start, unavailable(noDefault));
    // A second GameRecords, made while the lock is held, has no earlier read to fall back on, and
    // it does not share the one that records keeps.
    EXPECT_EQ(GameRecords(home.places()).ownerOf(exe), std::nullopt);
}

} // namespace
} // namespace vorbix::games
