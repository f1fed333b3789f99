// Bottles' programs in a fake home: each bottle's bottle.yml as Bottles writes it.

#include "common/games/bottles.h"
#include "tests/unit/fake_launcher_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorbix::games {
namespace {

const QString bottlesData = QStringLiteral(".local/share/bottles");
const QString flatpakData = QStringLiteral(".var/app/com.usebottles.bottles/data/bottles");

// A bottle.yml of Bottles 51 with one external program.
QByteArray bottleYaml(const char *name, const char *path, bool customPath, const char *runner,
                      const char *programPath) {
    return QByteArray("Arch: win64\nArgs: ''\nAudio_Driver: default\nCache: true\n"
                      "Creation_Date: '2024-03-02 18:11:42.508212'\nCustom_Path: ") +
           (customPath ? "true" : "false") +
           "\nDLLOverrides: {}\nDXVK: dxvk-2.3\nData: {}\nEnvironment: Gaming\n"
           "Environment_Variables: {}\nExternal_Programs:\n"
           "  5f3b1c52-8a0e-4c6b-9d7e-2b1f4e6a9c01:\n"
           "    arguments: ''\n"
           "    executable: UT2004.exe\n"
           "    folder: /somewhere/System\n"
           "    id: 5f3b1c52-8a0e-4c6b-9d7e-2b1f4e6a9c01\n"
           "    name: UT2004\n"
           "    path: " +
           programPath +
           "\n    removed: false\n    script: ''\n"
           "Installed_Dependencies:\n- vcredist2019\nLatencyFleX: false\nLanguage: sys\n"
           "Name: " +
           name + "\nNVAPI: dxvk-nvapi-v0.7.0\nPath: " + path +
           "\nParameters:\n  dxvk: true\n  vkd3d: true\n  sync: fsync\nRunner: " + runner +
           "\nSandbox: false\nVersioning: false\nWindows: win10\nVKD3D: vkd3d-proton-2.11\n"
           "Winebridge: false\nworkdir: ''\n";
}

const char *const gamesBottle = "$HOME/.local/share/bottles/bottles/Games";
const char *const ut2004InGames =
    "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe";
const Origin gamesOrigin{"Bottles: Games", "Bottles: Games"};

Start wineStart(const QString &program, const QString &prefix) {
    return {Start::Way::Wine, program, {}, prefix, {}};
}

QString homeRelative(const QString &path) {
    return path.startsWith("$HOME/") ? path.mid(6) : path;
}

struct BottlesCase {
    const char *what;
    QString ymlFile;
    QByteArray yml;
    QStringList windowsPrograms;
    QStringList executables;
    QList<QPair<QString, QString>> links; // link, target
    QList<FoundGame> games;
    QList<OwnedFolder> folders;
};

QList<BottlesCase> bottlesCases() {
    const Start systemWine = wineStart({}, gamesBottle);
    const QString soda = "$HOME/.local/share/bottles/runners/soda-7.0-9/bin/wine";
    const QString ge = "$HOME/.local/share/bottles/runners/GE-Proton8-26/files/bin/wine";
    const QString custom = "$HOME/Wine/Custom Bottle";
    const QString flatpakBottle = "$HOME/" + flatpakData + "/bottles/Games";
    const QString flatpakSoda = "$HOME/" + flatpakData + "/runners/soda-7.0-9/bin/wine";
    return {
        {"a sys- runner: the player's Wine",
         bottlesData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "sys-wine-9.0", ut2004InGames),
         {ut2004InGames},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, systemWine}},
         {{gamesBottle, gamesOrigin, systemWine, true}}},
        {"a soda runner",
         bottlesData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "soda-7.0-9", ut2004InGames),
         {ut2004InGames},
         {soda},
         {},
         {{8, ut2004InGames, gamesOrigin, wineStart(soda, gamesBottle)}},
         {{gamesBottle, gamesOrigin, wineStart(soda, gamesBottle), true}}},
        {"a runner built on Proton: files/bin/wine",
         bottlesData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "GE-Proton8-26", ut2004InGames),
         {ut2004InGames},
         {ge},
         {},
         {{8, ut2004InGames, gamesOrigin, wineStart(ge, gamesBottle)}},
         {{gamesBottle, gamesOrigin, wineStart(ge, gamesBottle), true}}},
        {"a runner that is not installed: the player's Wine",
         bottlesData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "caffe-9.7", ut2004InGames),
         {ut2004InGames},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, systemWine}},
         {{gamesBottle, gamesOrigin, systemWine, true}}},
        {"a bottle in a custom path, linked from the bottles folder",
         custom + "/bottle.yml",
         bottleYaml("Custom Bottle", "$HOME/Wine/Custom Bottle", true, "soda-7.0-9",
                    "$HOME/Wine/Custom Bottle/drive_c/Games/CoD/CoDMP.exe"),
         {"$HOME/Wine/Custom Bottle/drive_c/Games/CoD/CoDMP.exe"},
         {soda},
         {{bottlesData + "/bottles/Custom Bottle", custom}},
         {{2,
           "$HOME/Wine/Custom Bottle/drive_c/Games/CoD/CoDMP.exe",
           {"Bottles: Custom Bottle", "Bottles: Custom Bottle"},
           wineStart(soda, custom)}},
         {{custom,
           {"Bottles: Custom Bottle", "Bottles: Custom Bottle"},
           wineStart(soda, custom),
           true}}},
        {"a program that is no known game: the bottle only",
         bottlesData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "sys-wine-9.0",
                    "$HOME/.local/share/bottles/bottles/Games/drive_c/Notepad++/notepad++.exe"),
         {"$HOME/.local/share/bottles/bottles/Games/drive_c/Notepad++/notepad++.exe"},
         {},
         {},
         {},
         {{gamesBottle, gamesOrigin, systemWine, true}}},
        {"a program that was deleted: the bottle only",
         bottlesData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "sys-wine-9.0", ut2004InGames),
         {},
         {},
         {},
         {},
         {{gamesBottle, gamesOrigin, systemWine, true}}},
        {"the Flatpak",
         flatpakData + "/bottles/Games/bottle.yml",
         bottleYaml("Games", "Games", false, "soda-7.0-9",
                    "$HOME/.var/app/com.usebottles.bottles/data/bottles/bottles/Games/drive_c/"
                    "UT2004/System/UT2004.exe"),
         {flatpakBottle + "/drive_c/UT2004/System/UT2004.exe"},
         {flatpakSoda},
         {},
         {{8, flatpakBottle + "/drive_c/UT2004/System/UT2004.exe", gamesOrigin,
           wineStart(flatpakSoda, flatpakBottle)}},
         {{flatpakBottle, gamesOrigin, wineStart(flatpakSoda, flatpakBottle), true}}},
    };
}

void layOut(const FakeLauncherHome &home, const BottlesCase &bottle) {
    home.write(homeRelative(bottle.ymlFile), bottle.yml);
    for (const QString &program : bottle.windowsPrograms)
        home.writeWindowsProgram(homeRelative(program));
    for (const QString &executable : bottle.executables)
        home.writeExecutable(homeRelative(executable));
    for (const auto &[link, target] : bottle.links)
        home.link(link, target);
}

TEST(BottlesGames, EachBottleStartsItsProgramsWithItsRunner) {
    for (const BottlesCase &bottle : bottlesCases()) {
        SCOPED_TRACE(bottle.what);
        const FakeLauncherHome home;
        layOut(home, bottle);
        const Finds finds = findBottlesGames(home.places());
        EXPECT_EQ(finds.games, home.expanded(bottle.games));
        EXPECT_EQ(finds.folders, home.expanded(bottle.folders));
    }
}

// Bottles by folder name, Bottles itself before its Flatpak, programs in the file's order.
TEST(BottlesGames, BottlesInAFixedOrder) {
    const FakeLauncherHome home;
    home.write(flatpakData + "/bottles/Alpha/bottle.yml",
               "Name: Flatpak Alpha\nPath: Alpha\nRunner: sys-wine-9.0\nExternal_Programs:\n"
               "  b:\n    path: $HOME/Games/third/UT2004.exe\n");
    home.write(bottlesData + "/bottles/Zulu/bottle.yml",
               "Name: Zulu\nPath: Zulu\nRunner: sys-wine-9.0\nExternal_Programs:\n"
               "  z:\n    path: $HOME/Games/second/CoDMP.exe\n"
               "  a:\n    path: $HOME/Games/second/UT2004.exe\n");
    home.write(bottlesData + "/bottles/Mike/bottle.yml",
               "Name: Mike\nPath: Mike\nRunner: sys-wine-9.0\nExternal_Programs:\n"
               "  m:\n    path: $HOME/Games/first/UT2004.exe\n");
    for (const char *program : {"Games/first/UT2004.exe", "Games/second/CoDMP.exe",
                                "Games/second/UT2004.exe", "Games/third/UT2004.exe"})
        home.writeWindowsProgram(program);
    QStringList paths;
    for (const FoundGame &game : findBottlesGames(home.places()).games)
        paths << game.path;
    EXPECT_EQ(paths, QStringList({home.expand("$HOME/Games/first/UT2004.exe"),
                                  home.expand("$HOME/Games/second/CoDMP.exe"),
                                  home.expand("$HOME/Games/second/UT2004.exe"),
                                  home.expand("$HOME/Games/third/UT2004.exe")}));
}

struct HostileCase {
    const char *what;
    QByteArray yml;
};

const QString gamesYml = bottlesData + "/bottles/Games/bottle.yml";

const HostileCase hostileCases[] = {
    {"indented with tabs",
     "Name: Games\nPath: Games\nRunner: sys-wine-9.0\nExternal_Programs:\n\tu:\n\t\tpath: "
     "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"cut short", "Name: Games\nPath: Games\nExternal_Programs:\n  u:\n    path: \"$HOME/.loc"},
    {"garbage", "\x01\x02\xff\xfe{[\x7f: :"},
    {"a list", "- Name\n- Games\n"},
    {"External_Programs a list",
     "Name: Games\nPath: Games\nExternal_Programs:\n- "
     "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"a program a text",
     "Name: Games\nPath: Games\nExternal_Programs:\n  u: "
     "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"Custom_Path no boolean",
     "Name: Games\nPath: Games\nCustom_Path: maybe\nExternal_Programs:\n  u:\n    path: "
     "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"an absolute path without Custom_Path",
     "Name: Games\nPath: /\nExternal_Programs:\n  u:\n    path: "
     "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"a path to no folder",
     "Name: Games\nPath: Gone\nExternal_Programs:\n  u:\n    path: "
     "$HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"an alias bomb",
     "a: &a [x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a]\n"
     "c: &c [*b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c]\n"
     "Name: [*d, *d, *d, *d, *d, *d, *d, *d]\nPath: Games\n"},
};

TEST(BottlesGames, HostileBottleFilesGiveNothing) {
    for (const HostileCase &hostile : hostileCases) {
        SCOPED_TRACE(hostile.what);
        const FakeLauncherHome home;
        home.write(gamesYml, hostile.yml);
        home.writeWindowsProgram(homeRelative(ut2004InGames));
        const Finds finds = findBottlesGames(home.places());
        EXPECT_EQ(finds.games, QList<FoundGame>());
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

// Names written in Latin-1 by an older Wine or a copied disk: the bottle is still the
// player's, but a program whose path is no UTF-8 cannot be named, so it is left out.
TEST(BottlesGames, AProgramPathInLatin1IsLeftOut) {
    const FakeLauncherHome home;
    home.write(gamesYml, "Name: Hry \xe8\x65sk\xe9\nPath: Games\nRunner: sys-wine-9.0\n"
                         "External_Programs:\n  u:\n    path: "
                         "$HOME/.local/share/bottles/bottles/Games/drive_c/Hry \xe8\x65sk\xe9/"
                         "UT2004.exe\n");
    home.makeFolder(bottlesData + "/bottles/Games/drive_c");
    const QByteArray folder = QFile::encodeName(home.path(bottlesData + "/bottles/Games/drive_c")) +
                              "/Hry \xe8\x65sk\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::close(::creat((folder + "/UT2004.exe").constData(), 0644)), 0);
    const Finds finds = findBottlesGames(home.places());
    EXPECT_EQ(finds.games, QList<FoundGame>());
    ASSERT_EQ(finds.folders.size(), 1);
    EXPECT_EQ(finds.folders[0].folder, home.expand(gamesBottle));
}

TEST(BottlesGames, UnreadableOrMissingFilesGiveNothing) {
    const FakeLauncherHome home;
    home.writeHuge(gamesYml, 6 * 1024 * 1024);
    home.link(bottlesData + "/bottles/Loop/bottle.yml",
              "$HOME/" + bottlesData + "/bottles/Loop/bottle.yml");
    home.link(bottlesData + "/bottles/Looped", "$HOME/" + bottlesData + "/bottles/Looped");
    home.makeFolder(bottlesData + "/bottles/Empty");
    home.write(bottlesData + "/bottles/NotAFolder", "Name: x\n");
    const Finds finds = findBottlesGames(home.places());
    EXPECT_EQ(finds.games, QList<FoundGame>());
    EXPECT_EQ(finds.folders, QList<OwnedFolder>());
}

} // namespace
} // namespace vorbix::games
