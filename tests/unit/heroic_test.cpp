// Heroic's GOG games in a fake home: gog_store/installed.json and GamesConfig/<appName>.json
// as Heroic writes them.

#include "common/games/heroic.h"
#include "tests/unit/fake_launcher_home.h"

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

const QString heroic = QStringLiteral(".config/heroic");
const QString flatpakHeroic = QStringLiteral(".var/app/com.heroicgameslauncher.hgl/config/heroic");

QByteArray installedJson(const char *platform, const char *installPath) {
    return QByteArray(R"({
    "installed": [
        {
            "platform": ")") +
           platform + R"(",
            "executable": "",
            "install_path": ")" +
           installPath + R"(",
            "install_size": "5.6 GB",
            "is_dlc": false,
            "version": "3369",
            "appName": "1207658692",
            "installedWith": "gog-dl",
            "language": "en-US",
            "versionEtag": "\"a4a5e8c1b2\"",
            "buildId": "51592462312312345"
        }
    ]
})";
}

QByteArray gamesConfig(const char *winePrefix, const char *bin, const char *name,
                       const char *type) {
    return QByteArray(R"({
  "1207658692": {
    "autoInstallDxvk": true,
    "autoInstallVkd3d": true,
    "preferSystemLibs": false,
    "enableEsync": true,
    "enableFsync": true,
    "nvidiaPrime": false,
    "enviromentOptions": [],
    "wrapperOptions": [],
    "showFps": false,
    "useGameMode": false,
    "language": "",
    "launcherArgs": "",
    "winePrefix": ")") +
           winePrefix + R"(",
    "wineVersion": {
      "bin": ")" +
           bin + R"(",
      "name": ")" +
           name + R"(",
      "type": ")" +
           type + R"("
    }
  },
  "version": "v0",
  "explicit": true
})";
}

const char *const ut2004Folder = "$HOME/Games/Heroic/Unreal Tournament 2004";
const char *const ut2004Exe = "$HOME/Games/Heroic/Unreal Tournament 2004/System/UT2004.exe";
const char *const prefix = "$HOME/Games/Heroic/Prefixes/default/Unreal Tournament 2004";
const char *const geWine = "$HOME/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine";
const char *const geProton = "$HOME/.config/heroic/tools/proton/GE-Proton8-26/proton";
const Origin ut2004Origin{"Heroic: Unreal Tournament 2004", "Heroic: Unreal Tournament 2004"};

struct HeroicCase {
    const char *what;
    QString heroic;
    QByteArray installed;
    QByteArray config; // empty: none
    QStringList windowsPrograms;
    QStringList executables;
    QList<FoundGame> games;
    QList<OwnedFolder> folders;
};

QString homeRelative(const QString &path) {
    return path.startsWith("$HOME/") ? path.mid(6) : path;
}

QList<HeroicCase> heroicCases() {
    const Start wine{Start::Way::Wine, geWine, {}, prefix, {}};
    const Start proton{
        Start::Way::Proton,
        geProton,
        {"run"},
        QString(prefix) + "/pfx",
        {{"STEAM_COMPAT_DATA_PATH", prefix}, {"STEAM_COMPAT_CLIENT_INSTALL_PATH", ""}}};
    const Start systemWine{Start::Way::Wine, {}, {}, prefix, {}};
    return {
        {"a Windows game with a Wine build",
         heroic,
         installedJson("windows", ut2004Folder),
         gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"),
         {ut2004Exe},
         {geWine},
         {{8, ut2004Exe, ut2004Origin, wine}},
         {{ut2004Folder, ut2004Origin, wine, false}, {prefix, ut2004Origin, wine, true}}},
        {"a Windows game with a Proton build: proton run, in pfx",
         heroic,
         installedJson("windows", ut2004Folder),
         gamesConfig(prefix, geProton, "Proton - GE-Proton8-26", "proton"),
         {ut2004Exe},
         {geProton},
         {{8, ut2004Exe, ut2004Origin, proton}},
         {{ut2004Folder, ut2004Origin, proton, false},
          {QString(prefix) + "/pfx", ut2004Origin, proton, true}}},
        {"a Proton build that was removed: the player's Wine in pfx",
         heroic,
         installedJson("windows", ut2004Folder),
         gamesConfig(prefix, geProton, "Proton - GE-Proton8-26", "proton"),
         {ut2004Exe},
         {},
         {{8, ut2004Exe, ut2004Origin, {Start::Way::Wine, {}, {}, QString(prefix) + "/pfx", {}}}},
         {{ut2004Folder,
           ut2004Origin,
           {Start::Way::Wine, {}, {}, QString(prefix) + "/pfx", {}},
           false},
          {QString(prefix) + "/pfx",
           ut2004Origin,
           {Start::Way::Wine, {}, {}, QString(prefix) + "/pfx", {}},
           true}}},
        {"a Wine build that was removed: the player's Wine",
         heroic,
         installedJson("windows", ut2004Folder),
         gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"),
         {ut2004Exe},
         {},
         {{8, ut2004Exe, ut2004Origin, systemWine}},
         {{ut2004Folder, ut2004Origin, systemWine, false},
          {prefix, ut2004Origin, systemWine, true}}},
        {"an executable in another letter case than the table's",
         heroic,
         installedJson("windows", ut2004Folder),
         gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"),
         {"$HOME/Games/Heroic/Unreal Tournament 2004/system/ut2004.EXE"},
         {geWine},
         {{8, "$HOME/Games/Heroic/Unreal Tournament 2004/system/ut2004.EXE", ut2004Origin, wine}},
         {{ut2004Folder, ut2004Origin, wine, false}, {prefix, ut2004Origin, wine, true}}},
        {"a native game",
         heroic,
         installedJson("linux", "$HOME/Games/Heroic/Unreal Tournament"),
         {},
         {},
         {"$HOME/Games/Heroic/Unreal Tournament/System64/ut-bin-amd64"},
         {{7,
           "$HOME/Games/Heroic/Unreal Tournament/System64/ut-bin-amd64",
           {"Heroic: Unreal Tournament", "Heroic: Unreal Tournament"},
           {}}},
         {{"$HOME/Games/Heroic/Unreal Tournament",
           {"Heroic: Unreal Tournament", "Heroic: Unreal Tournament"},
           {},
           false}}},
        {"an install of no known game: its folders only",
         heroic,
         installedJson("windows", "$HOME/Games/Heroic/Gwent"),
         gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"),
         {"$HOME/Games/Heroic/Gwent/Gwent.exe"},
         {geWine},
         {},
         {{"$HOME/Games/Heroic/Gwent", {"Heroic", "Heroic"}, wine, false},
          {prefix, {"Heroic", "Heroic"}, wine, true}}},
        {"the Flatpak",
         flatpakHeroic,
         installedJson("windows", ut2004Folder),
         gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"),
         {ut2004Exe},
         {geWine},
         {{8, ut2004Exe, ut2004Origin, wine}},
         {{ut2004Folder, ut2004Origin, wine, false}, {prefix, ut2004Origin, wine, true}}},
    };
}

void layOut(const FakeLauncherHome &home, const HeroicCase &game) {
    home.write(game.heroic + "/gog_store/installed.json", game.installed);
    if (!game.config.isEmpty())
        home.write(game.heroic + "/GamesConfig/1207658692.json", game.config);
    for (const QString &program : game.windowsPrograms)
        home.writeWindowsProgram(homeRelative(program));
    for (const QString &executable : game.executables)
        home.writeExecutable(homeRelative(executable));
    home.makeFolder(homeRelative(prefix) + "/pfx");
}

TEST(HeroicGames, EachInstallIsFoundAsHeroicStartsIt) {
    for (const HeroicCase &game : heroicCases()) {
        SCOPED_TRACE(game.what);
        const FakeLauncherHome home;
        layOut(home, game);
        const Finds finds = findHeroicGames(home.places());
        EXPECT_EQ(finds.games, home.expanded(game.games));
        EXPECT_EQ(finds.folders, home.expanded(game.folders));
    }
}

TEST(HeroicGames, HeroicItselfBeforeItsFlatpak) {
    const FakeLauncherHome home;
    home.write(flatpakHeroic + "/gog_store/installed.json",
               installedJson("windows", "$HOME/Games/Flatpak/Unreal Tournament 2004"));
    home.write(flatpakHeroic + "/GamesConfig/1207658692.json",
               gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"));
    home.write(heroic + "/gog_store/installed.json", installedJson("windows", ut2004Folder));
    home.write(heroic + "/GamesConfig/1207658692.json",
               gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"));
    home.writeWindowsProgram("Games/Flatpak/Unreal Tournament 2004/System/UT2004.exe");
    home.writeWindowsProgram(homeRelative(ut2004Exe));
    const Finds finds = findHeroicGames(home.places());
    ASSERT_EQ(finds.games.size(), 2);
    EXPECT_EQ(finds.games[0].path, home.expand(ut2004Exe));
    EXPECT_EQ(finds.games[1].path,
              home.expand("$HOME/Games/Flatpak/Unreal Tournament 2004/System/UT2004.exe"));
}

struct HostileCase {
    const char *what;
    void (*spoil)(const FakeLauncherHome &);
};

const QString installedFile = heroic + "/gog_store/installed.json";
const QString configFile = heroic + "/GamesConfig/1207658692.json";

const HostileCase hostileCases[] = {
    {"no installed.json",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(installedFile));
     }},
    {"installed.json garbage",
     [](const FakeLauncherHome &home) {
         home.write(installedFile, "{\"installed\": [{\"plat");
     }},
    {"installed.json a list",
     [](const FakeLauncherHome &home) {
         home.write(installedFile, "[1, 2, 3]");
     }},
    {"installed not a list",
     [](const FakeLauncherHome &home) {
         home.write(installedFile, "{\"installed\": {\"platform\": \"windows\"}}");
     }},
    {"a huge installed.json",
     [](const FakeLauncherHome &home) {
         home.writeHuge(installedFile, 6 * 1024 * 1024);
     }},
    {"installed.json a symlink loop",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(installedFile));
         home.link(installedFile, "$HOME/" + installedFile);
     }},
    {"no game config",
     [](const FakeLauncherHome &home) {
         QFile::remove(home.path(configFile));
     }},
    {"the game config garbage",
     [](const FakeLauncherHome &home) {
         home.write(configFile, "\xff\xfe{\0\"1\0");
     }},
    {"a game config without a prefix",
     [](const FakeLauncherHome &home) {
         home.write(configFile, "{\"1207658692\": {\"wineVersion\": {\"type\": \"wine\"}}}");
     }},
    {"an app name that leaves GamesConfig",
     [](const FakeLauncherHome &home) {
         home.write(installedFile, installedJson("windows", ut2004Folder)
                                       .replace("\"1207658692\"", "\"../GamesConfig/1207658692\""));
     }},
    {"an install path in Latin-1",
     [](const FakeLauncherHome &home) {
         home.write(installedFile,
                    installedJson("windows", "$HOME/Games/Heroic/Unreal Tournament 2004")
                        .replace("Heroic/Unreal", "H\xe9roic/Unreal"));
     }},
    {"a DLC",
     [](const FakeLauncherHome &home) {
         home.write(installedFile, installedJson("windows", ut2004Folder)
                                       .replace("\"is_dlc\": false", "\"is_dlc\": true"));
     }},
};

TEST(HeroicGames, HostileRecordsGiveNothing) {
    for (const HostileCase &hostile : hostileCases) {
        SCOPED_TRACE(hostile.what);
        const FakeLauncherHome home;
        home.write(installedFile, installedJson("windows", ut2004Folder));
        home.write(configFile, gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"));
        home.writeWindowsProgram(homeRelative(ut2004Exe));
        home.makeFolder(homeRelative(prefix));
        ASSERT_EQ(findHeroicGames(home.places()).folders.size(), 2);
        hostile.spoil(home);
        const Finds finds = findHeroicGames(home.places());
        EXPECT_EQ(finds.games, QList<FoundGame>());
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

} // namespace
} // namespace vorbix::games
