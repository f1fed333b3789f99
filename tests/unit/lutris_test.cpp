// Lutris's games in a fake home: pga.db written by the sqlite3 tool with Lutris's own
// schema, and each game's YAML as Lutris writes it.

#include "common/games/lutris.h"
#include "tests/unit/fake_launcher_home.h"

#include <QProcess>

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vorbix::games {
namespace {

const QByteArray lutrisSchema =
    "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, installer_slug TEXT, "
    "parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated "
    "DATETIME, lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, "
    "configpath TEXT, has_custom_banner INTEGER, has_custom_icon INTEGER, "
    "has_custom_coverart_big INTEGER, playtime REAL, hidden INTEGER, service TEXT, service_id "
    "TEXT, discord_id TEXT);\n"
    "CREATE TABLE categories (id INTEGER PRIMARY KEY, name TEXT UNIQUE);\n"
    "CREATE TABLE games_categories (game_id INTEGER, category_id INTEGER);\n";

struct GameRow {
    const char *name;
    const char *runner;
    const char *directory;
    const char *configPath;
    int installed = 1;
};

QByteArray insertOf(int id, const GameRow &row) {
    return QStringLiteral("INSERT INTO games VALUES (%1, '%2', 'game-%1', 'game-%1-installer', "
                          "NULL, 'Windows', '%3', NULL, '%4', NULL, 1700000500, %5, 1700000000, "
                          "2004, '%6', 0, 0, 0, 1.5, 0, 'gog', '1207658692', NULL);\n")
        .arg(id)
        .arg(QString::fromUtf8(row.name), QString::fromUtf8(row.runner),
             QString::fromUtf8(row.directory))
        .arg(row.installed)
        .arg(QString::fromUtf8(row.configPath))
        .toUtf8();
}

const QString lutrisData = QStringLiteral(".local/share/lutris");
const QString lutrisConfig = QStringLiteral(".config/lutris");
const QString flatpakData = QStringLiteral(".var/app/net.lutris.Lutris/data/lutris");
const QString flatpakConfig = QStringLiteral(".var/app/net.lutris.Lutris/config/lutris");

void writeDatabase(const FakeLauncherHome &home, const QString &data, const QList<GameRow> &rows) {
    QByteArray statements = lutrisSchema;
    for (int i = 0; i < rows.size(); ++i)
        statements += insertOf(i + 1, rows[i]);
    home.sqlite(data + "/pga.db", statements);
}

QByteArray gameYaml(const char *exe, const char *prefix, const char *wineSection) {
    return QByteArray("game:\n  exe: ") + exe +
           (prefix ? QByteArray("\n  prefix: ") + prefix : "") +
           "\n  working_dir: $HOME/Games/unreal-tournament-2004/drive_c\n"
           "game_slug: unreal-tournament-2004\nname: Unreal Tournament 2004\nrequires: null\n"
           "script:\n  files:\n  - setup: N/A:Select the installer\nslug: unreal-tournament-2004\n"
           "system:\n  env:\n    DXVK_HUD: compiler\nversion: GOG\n" +
           wineSection;
}

const char *const ut2004Exe = "$HOME/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe";
const char *const ut2004Prefix = "$HOME/Games/unreal-tournament-2004";
const char *const geProton = "wine:\n  version: lutris-GE-Proton8-26-x86_64\n";

Start wineStart(const QString &program, const QString &prefix) {
    return {Start::Way::Wine, program, {}, prefix, {}};
}

const Origin ut2004Origin{"Lutris: Unreal Tournament 2004", "Lutris: Unreal Tournament 2004"};

// One installed game each: the row, its YAML, the files on disk, and what is found.
struct LutrisCase {
    const char *what;
    QString data; // where pga.db lies
    GameRow row;
    QString yamlFile;
    QByteArray yaml;
    QStringList windowsPrograms;
    QStringList executables;
    QList<FoundGame> games;
    QList<OwnedFolder> folders;
};

QList<LutrisCase> lutrisCases() {
    const QString geWine =
        "$HOME/.local/share/lutris/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine";
    const Start withBuild = wineStart(geWine, ut2004Prefix);
    const Start systemWine = wineStart({}, ut2004Prefix);
    return {
        {"a Wine game with a Wine build of Lutris",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "unreal-tournament-2004-1700000000"},
         lutrisConfig + "/games/unreal-tournament-2004-1700000000.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {".local/share/lutris/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine"},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true}}},
        {"a Wine game without a Wine build: the player's Wine",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, ""),
         {ut2004Exe},
         {},
         {{8, ut2004Exe, ut2004Origin, systemWine}},
         {{ut2004Prefix, ut2004Origin, systemWine, true}}},
        {"a Wine build that was removed: the player's Wine",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {},
         {{8, ut2004Exe, ut2004Origin, systemWine}},
         {{ut2004Prefix, ut2004Origin, systemWine, true}}},
        {"an executable relative to the directory, no prefix key: the directory",
         lutrisData,
         {"Call of Duty", "wine", "$HOME/Games/call-of-duty", "call-of-duty"},
         lutrisConfig + "/games/call-of-duty.yml",
         "game:\n  exe: drive_c/Program Files/Call of Duty/CoDMP.exe\nwine: {}\n",
         {"$HOME/Games/call-of-duty/drive_c/Program Files/Call of Duty/CoDMP.exe"},
         {},
         {{2,
           "$HOME/Games/call-of-duty/drive_c/Program Files/Call of Duty/CoDMP.exe",
           {"Lutris: Call of Duty", "Lutris: Call of Duty"},
           wineStart({}, "$HOME/Games/call-of-duty")}},
         {{"$HOME/Games/call-of-duty",
           {"Lutris: Call of Duty", "Lutris: Call of Duty"},
           wineStart({}, "$HOME/Games/call-of-duty"),
           true}}},
        {"the YAML's prefix wins over the database's directory",
         lutrisData,
         {"Unreal Tournament 2004", "wine", "$HOME/Games/moved-away", "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {".local/share/lutris/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine"},
         {{8, ut2004Exe, ut2004Origin, withBuild}},
         {{ut2004Prefix, ut2004Origin, withBuild, true}}},
        {"an executable in another letter case than on disk",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml("$HOME/Games/unreal-tournament-2004/drive_c/ut2004/system/ut2004.exe",
                  ut2004Prefix, ""),
         {ut2004Exe},
         {},
         {{8, ut2004Exe, ut2004Origin, systemWine}},
         {{ut2004Prefix, ut2004Origin, systemWine, true}}},
        {"a native build (runner linux): started as it is, no prefix",
         lutrisData,
         {"Unreal Tournament", "linux", "$HOME/Games/unreal-tournament", "unreal-tournament"},
         lutrisConfig + "/games/unreal-tournament.yml",
         "game:\n  exe: System64/ut-bin-amd64\nlinux: {}\nsystem: {}\n",
         {},
         {"Games/unreal-tournament/System64/ut-bin-amd64"},
         {{7,
           "$HOME/Games/unreal-tournament/System64/ut-bin-amd64",
           {"Lutris: Unreal Tournament", "Lutris: Unreal Tournament"},
           {}}},
         {}},
        {"a native build that may not be executed",
         lutrisData,
         {"Unreal Tournament", "linux", "$HOME/Games/unreal-tournament", "unreal-tournament"},
         lutrisConfig + "/games/unreal-tournament.yml",
         "game:\n  exe: System64/ut-bin-amd64\n",
         {"$HOME/Games/unreal-tournament/System64/ut-bin-amd64"},
         {},
         {},
         {}},
        {"a launcher that is no known game: its prefix only",
         lutrisData,
         {"Battle.net", "wine", "$HOME/Games/battlenet", "battlenet"},
         lutrisConfig + "/games/battlenet.yml",
         "game:\n  exe: drive_c/Program Files (x86)/Battle.net/Battle.net Launcher.exe\n"
         "  prefix: $HOME/Games/battlenet\n",
         {"$HOME/Games/battlenet/drive_c/Program Files (x86)/Battle.net/Battle.net Launcher.exe"},
         {},
         {},
         {{"$HOME/Games/battlenet",
           {"Lutris: Battle.net", "Lutris: Battle.net"},
           wineStart({}, "$HOME/Games/battlenet"),
           true}}},
        {"a Call of Duty 2 whose version cannot be told: no field",
         lutrisData,
         {"Call of Duty 2", "wine", "$HOME/Games/cod2", "cod2"},
         lutrisConfig + "/games/cod2.yml",
         "game:\n  exe: $HOME/Games/cod2/drive_c/CoD2/CoD2MP_s.exe\n  prefix: $HOME/Games/cod2\n",
         {"$HOME/Games/cod2/drive_c/CoD2/CoD2MP_s.exe"},
         {},
         {},
         {{"$HOME/Games/cod2",
           {"Lutris: Call of Duty 2", "Lutris: Call of Duty 2"},
           wineStart({}, "$HOME/Games/cod2"),
           true}}},
        {"a game Lutris no longer has installed",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004", 0},
         lutrisConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, ""),
         {ut2004Exe},
         {},
         {},
         {}},
        {"no config folder: the YAML in the data folder",
         lutrisData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         lutrisData + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, ""),
         {ut2004Exe},
         {},
         {{8, ut2004Exe, ut2004Origin, systemWine}},
         {{ut2004Prefix, ut2004Origin, systemWine, true}}},
        {"the Flatpak, with a Wine build of its own",
         flatpakData,
         {"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
         flatpakConfig + "/games/ut2004.yml",
         gameYaml(ut2004Exe, ut2004Prefix, geProton),
         {ut2004Exe},
         {flatpakData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine"},
         {{8, ut2004Exe, ut2004Origin,
           wineStart("$HOME/" + flatpakData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine",
                     ut2004Prefix)}},
         {{ut2004Prefix, ut2004Origin,
           wineStart("$HOME/" + flatpakData + "/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine",
                     ut2004Prefix),
           true}}},
    };
}

QString homeRelative(const QString &path) {
    return path.startsWith("$HOME/") ? path.mid(6) : path;
}

void layOut(const FakeLauncherHome &home, const LutrisCase &game) {
    writeDatabase(home, game.data, {game.row});
    home.write(game.yamlFile, game.yaml);
    for (const QString &program : game.windowsPrograms)
        home.writeWindowsProgram(homeRelative(program));
    for (const QString &executable : game.executables)
        home.writeExecutable(homeRelative(executable));
    home.makeFolder(homeRelative(QString::fromUtf8(game.row.directory)));
}

TEST(LutrisGames, EachInstallIsFoundAsLutrisStartsIt) {
    for (const LutrisCase &game : lutrisCases()) {
        SCOPED_TRACE(game.what);
        const FakeLauncherHome home;
        layOut(home, game);
        const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
        EXPECT_EQ(finds.games, home.expanded(game.games));
        EXPECT_EQ(finds.folders, home.expanded(game.folders));
    }
}

// Both installs of Lutris count: Lutris's own first, then the Flatpak, each in the
// order the games were added.
TEST(LutrisGames, LutrisItselfBeforeItsFlatpakAndGamesInTheirOrder) {
    const FakeLauncherHome home;
    writeDatabase(home, flatpakData, {{"Call of Duty", "wine", "$HOME/Games/cod", "cod"}});
    writeDatabase(home, lutrisData,
                  {{"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"},
                   {"UT2004 second copy", "wine", "$HOME/Games/ut2004-b", "ut2004-b"}});
    home.write(flatpakData + "/games/cod.yml", "game:\n  exe: drive_c/CoD/CoDMP.exe\n");
    home.write(lutrisConfig + "/games/ut2004.yml", gameYaml(ut2004Exe, ut2004Prefix, ""));
    home.write(lutrisConfig + "/games/ut2004-b.yml",
               "game:\n  exe: drive_c/UT2004/System/UT2004.exe\n");
    home.writeWindowsProgram("Games/cod/drive_c/CoD/CoDMP.exe");
    home.writeWindowsProgram(homeRelative(ut2004Exe));
    home.writeWindowsProgram("Games/ut2004-b/drive_c/UT2004/System/UT2004.exe");

    const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
    const QList<FoundGame> expected{
        {8, ut2004Exe, ut2004Origin, wineStart({}, ut2004Prefix)},
        {8,
         "$HOME/Games/ut2004-b/drive_c/UT2004/System/UT2004.exe",
         {"Lutris: UT2004 second copy", "Lutris: UT2004 second copy"},
         wineStart({}, "$HOME/Games/ut2004-b")},
        {2,
         "$HOME/Games/cod/drive_c/CoD/CoDMP.exe",
         {"Lutris: Call of Duty", "Lutris: Call of Duty"},
         wineStart({}, "$HOME/Games/cod")},
    };
    EXPECT_EQ(finds.games, home.expanded(expected));
    ASSERT_EQ(finds.folders.size(), 3);
    EXPECT_EQ(finds.folders[2].folder, home.expand("$HOME/Games/cod"));
}

// A working install that each hostile change spoils: the change gives nothing.
struct HostileCase {
    const char *what;
    void (*spoil)(const FakeLauncherHome &);
};

void layOutWorkingInstall(const FakeLauncherHome &home) {
    writeDatabase(home, lutrisData, {{"Unreal Tournament 2004", "wine", ut2004Prefix, "ut2004"}});
    home.write(lutrisConfig + "/games/ut2004.yml", gameYaml(ut2004Exe, ut2004Prefix, ""));
    home.writeWindowsProgram(homeRelative(ut2004Exe));
}

void cutDatabase(const FakeLauncherHome &home) {
    QFile database(home.path(lutrisData + "/pga.db"));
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
         home.link(lutrisData + "/pga.db", "$HOME/" + lutrisData + "/pga.db");
     }},
    {"pga.db a folder",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(lutrisData + "/pga.db"));
         home.makeFolder(lutrisData + "/pga.db");
     }},
    {"the YAML indented with tabs",
     [](const FakeLauncherHome &home) {
         home.write(lutrisConfig + "/games/ut2004.yml",
                    "game:\n\texe: $HOME/Games/unreal-tournament-2004/drive_c/UT2004/System/"
                    "UT2004.exe\n\tprefix: $HOME/Games/unreal-tournament-2004\n");
     }},
    {"the YAML cut short",
     [](const FakeLauncherHome &home) {
         home.write(lutrisConfig + "/games/ut2004.yml", "game:\n  exe: \"$HOME/Games/unre");
     }},
    {"the YAML a list",
     [](const FakeLauncherHome &home) {
         home.write(lutrisConfig + "/games/ut2004.yml", "- game\n- wine\n");
     }},
    {"game: exe a mapping",
     [](const FakeLauncherHome &home) {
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
         home.sqlite(lutrisData + "/pga.db", "UPDATE games SET configpath = '../games/ut2004';\n");
     }},
    {"a config path in Latin-1",
     [](const FakeLauncherHome &home) {
         home.sqlite(lutrisData + "/pga.db",
                     "UPDATE games SET configpath = CAST(X'7574e96f' AS TEXT);\n");
         const QByteArray games = QFile::encodeName(home.path(lutrisConfig + "/games/"));
         ASSERT_EQ(::rename(games + "ut2004.yml", games + "ut\xe9o.yml"), 0);
     }},
    {"no prefix folder",
     [](const FakeLauncherHome &home) {
         QDir(home.path("Games/unreal-tournament-2004")).removeRecursively();
     }},
};

TEST(LutrisGames, HostileRecordsGiveNothing) {
    for (const HostileCase &hostile : hostileCases) {
        SCOPED_TRACE(hostile.what);
        const FakeLauncherHome home;
        layOutWorkingInstall(home);
        ASSERT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games.size(), 1);
        hostile.spoil(home);
        const Finds finds = findLutrisGames(home.places()).value_or(Finds{});
        EXPECT_EQ(finds.games, QList<FoundGame>());
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

// Root reads a file whatever its mode, so only another user can show this.
TEST(LutrisGames, AnUnreadableDatabaseGivesNothing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files of mode 000";
    const FakeLauncherHome home;
    layOutWorkingInstall(home);
    QFile(home.path(lutrisData + "/pga.db")).setPermissions({});
    EXPECT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games, QList<FoundGame>());
}

// Another program holds the database locked, as Lutris does while it writes: the
// games are not found now, without waiting for the lock, and are found once it goes.
TEST(LutrisGames, ALockedDatabaseGivesNothingUntilItIsReleased) {
    const FakeLauncherHome home;
    layOutWorkingInstall(home);
    QProcess holder;
    holder.start("sqlite3", {home.path(lutrisData + "/pga.db")});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nUPDATE games SET year = 2005;\nSELECT 'held';\n");
    while (!holder.readAllStandardOutput().contains("held"))
        ASSERT_TRUE(holder.waitForReadyRead(10000));

    EXPECT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games, QList<FoundGame>());

    holder.write("COMMIT;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_EQ(findLutrisGames(home.places()).value_or(Finds{}).games.size(), 1);
}

} // namespace
} // namespace vorbix::games
