// Heroic's GOG games in a fake home, its records as Heroic writes them:
// gog_store/installed.json, GamesConfig/<appName>.json and config.json (JSON.stringify with
// two spaces), store_cache/umu.json (electron-store, tabs), the umu runtime Heroic downloads
// to tools/runtimes/umu and the prefix umu leaves (its "pfx" a link back to the prefix).

#include "common/games/heroic.h"
#include "tests/unit/fake_launcher_home.h"

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

// Both folders are relative to the home, unlike the constants further down that start with $HOME/,
// because they go straight into the fake home's write and link calls.
const QString heroic = QStringLiteral(".config/heroic");
const QString flatpakHeroic = QStringLiteral(".var/app/com.heroicgameslauncher.hgl/config/heroic");

// The app name is fixed at 1207658692. It ties the entry to GamesConfig/1207658692.json, to the
// key inside that file and to gog_1207658692 in the umu cache, so a change here has to be made
// there as well. The arguments are pasted in unescaped. The hostile cases edit this text with
// replace(), which does nothing if the spacing or the key they look for no longer matches.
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

// The game's settings; more: further keys, each line ending in a comma. An empty prefix or
// build is left out.
QByteArray gamesConfig(const char *winePrefix, const char *bin, const char *name, const char *type,
                       const QByteArray &more = {}) {
    // The keys in more come after the fixed ones, so a case can repeat a key to change it. The
    // case with esync off writes "enableEsync": false below the true given here and counts on the
    // later value being the one read.
    QByteArray settings = R"({
  "1207658692": {
    "autoInstallDxvk": true,
    "autoInstallDxvkNvapi": false,
    "autoInstallVkd3d": true,
    "preferSystemLibs": false,
    "enableEsync": true,
    "enableFsync": true,
    "nvidiaPrime": false,
    "enviromentOptions": [],
    "wrapperOptions": [],
    "showFps": false,
    "useGameMode": false,
    "battlEyeRuntime": true,
    "eacRuntime": true,
    "language": "",
    "beforeLaunchScriptPath": "",
    "afterLaunchScriptPath": "",
)" + more;
    // An empty string leaves the key out instead of writing an empty value, and the two differ:
    // without the key the prefix comes from config.json, while a value that is there but of no use
    // still hides the default.
    if (*winePrefix)
        settings += QByteArray("    \"winePrefix\": \"") + winePrefix + "\",\n";
    if (*bin)
        settings += QByteArray("    \"wineVersion\": {\n      \"bin\": \"") + bin +
                    "\",\n      \"name\": \"" + name + "\",\n      \"type\": \"" + type +
                    "\"\n    },\n";
    // This last key is the one without a comma, so whichever pieces were added before it, the
    // object stays valid JSON.
    return settings + R"(    "wineCrossoverBottle": "Heroic"
  },
  "version": "v0",
  "explicit": true
})";
}

// Heroic's defaults, as its first start writes them.
QByteArray configJson(const char *winePrefix, const char *bin, const char *name, const char *type) {
    // Unlike gamesConfig, this writes the prefix and the build whatever they hold. The text also
    // has a defaultWinePrefix, the parent folder $HOME/Games/Heroic/Prefixes. The cases expect
    // winePrefix, so a reader that took the other key would fail them.
    return QByteArray(R"({
  "defaultSettings": {
    "checkUpdatesInterval": 10,
    "enableUpdates": false,
    "addDesktopShortcuts": false,
    "addStartMenuShortcuts": false,
    "autoInstallDxvk": true,
    "autoInstallVkd3d": true,
    "autoInstallDxvkNvapi": false,
    "addSteamShortcuts": false,
    "preferSystemLibs": false,
    "checkForUpdatesOnStartup": true,
    "autoUpdateGames": false,
    "customWinePaths": [],
    "defaultInstallPath": "$HOME/Games/Heroic",
    "libraryTopSection": "disabled",
    "defaultSteamPath": "$HOME/.steam/steam",
    "defaultWinePrefix": "$HOME/Games/Heroic/Prefixes",
    "hideChangelogsOnStartup": false,
    "language": "en",
    "maxWorkers": 0,
    "minimizeOnLaunch": false,
    "nvidiaPrime": false,
    "enviromentOptions": [],
    "wrapperOptions": [],
    "showFps": false,
    "useGameMode": false,
    "wineCrossoverBottle": "Heroic",
    "winePrefix": ")") +
           winePrefix + R"(",
    "wineVersion": {
      "bin": ")" +
           bin + R"(",
      "name": ")" +
           name +
           R"(",
      "type": ")" +
           type +
           R"("
    },
    "enableEsync": true,
    "enableFsync": true,
    "eacRuntime": true,
    "battlEyeRuntime": true,
    "framelessWindow": false
  },
  "version": "v0"
})";
}

// The key is the store's name, an underscore and the app name, and its value becomes GAMEID.
// Without this file the cases expect umu-0. The __timestamp entry beside it is an object that
// repeats the same key, not an id.
const QByteArray umuCache = "{\n\t\"gog_1207658692\": \"umu-13230\",\n\t\"__timestamp\": {\n"
                            "\t\t\"gog_1207658692\": \"Tue Mar 04 2025 20:15:02 GMT+0100 (Central "
                            "European Standard Time)\"\n\t}\n}";

// From here on paths carry $HOME as a placeholder. Expected results get it replaced through
// home.expand, and homeRelative cuts it off where a file is to be made in the fake home.
const char *const ut2004Folder = "$HOME/Games/Heroic/Unreal Tournament 2004";
const char *const ut2004Exe = "$HOME/Games/Heroic/Unreal Tournament 2004/System/UT2004.exe";
const char *const prefix = "$HOME/Games/Heroic/Prefixes/default/Unreal Tournament 2004";
// This must stay the prefix above with /pfx added: layOut makes it as a folder or as a link back
// to that prefix.
const char *const pfx = "$HOME/Games/Heroic/Prefixes/default/Unreal Tournament 2004/pfx";
// This is the parent of the game's own prefix, so making that prefix or its pfx makes this folder
// too. Cases that expect the default prefix use Pfx::None for that reason and then list no folder
// of Wine's files.
const char *const defaultPrefix = "$HOME/Games/Heroic/Prefixes/default";
const char *const geWine = "$HOME/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine";
const char *const geProton = "$HOME/.config/heroic/tools/proton/GE-Proton8-26/proton";
const char *const umu = "$HOME/.config/heroic/tools/runtimes/umu/umu_run.py";
// An install that matches no known game has plain "Heroic" in both places instead, as the Gwent
// case shows.
const Origin ut2004Origin{"Heroic: Unreal Tournament 2004", "Heroic: Unreal Tournament 2004"};

using Variables = QList<QPair<QString, QString>>;

// What Heroic sets for a Wine build with esync and fsync on.
const Variables wineVariables{{"GAMEID", "umu-0"},
                              {"STORE", "gog"},
                              {"STEAM_COMPAT_INSTALL_PATH", ut2004Folder},
                              {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"},
                              {"WINEESYNC", "1"},
                              {"WINEFSYNC", "1"}};

// What Heroic sets for a Proton build, Steam's folder below flatpakHome.
Variables
protonVariables(const char *gameId, const char *steam,
                const char *protonPath = "$HOME/.config/heroic/tools/proton/GE-Proton8-26") {
    // Variables are compared as a list, so their order counts. PROTONPATH is the folder that holds
    // the proton script, not the script, and STEAM_COMPAT_DATA_PATH is the prefix without pfx.
    // Nothing here speaks of esync or fsync: for Proton they show up only when turned off, as
    // PROTON_NO_ESYNC and PROTON_NO_FSYNC in quietProton. Starts through umu use the same list.
    return {{"GAMEID", gameId},
            {"STORE", "gog"},
            {"STEAM_COMPAT_INSTALL_PATH", ut2004Folder},
            {"STEAM_COMPAT_CLIENT_INSTALL_PATH", steam},
            {"STEAM_COMPAT_DATA_PATH", prefix},
            {"PROTONPATH", protonPath},
            {"STEAM_COMPAT_APP_ID", "0"},
            {"SteamAppId", "0"},
            {"SteamGameId", "heroic-Unreal Tournament 2004"}};
}

// These starts copy the variables above while the program's globals are set up, which happens in
// the order they are declared in this file, so they have to stay below them. The prefix has a
// field of its own and is not repeated as WINEPREFIX among the variables.
const Start wine{Start::Way::Wine, geWine, {}, prefix, wineVariables};
// Proton needs the verb waitforexitandrun ahead of the game's program, which a Wine build and umu
// do without. That and the program are what set this start apart from throughUmu, since the
// variables are the same.
const Start proton{Start::Way::Proton,
                   geProton,
                   {"waitforexitandrun"},
                   prefix,
                   protonVariables("umu-0", "$HOME/.steam/steam")};
const Start throughUmu{
    Start::Way::Umu, umu, {}, prefix, protonVariables("umu-0", "$HOME/.steam/steam")};

// Everything but the reason is empty, so a case also fails if a start that cannot work still
// carries a program, a prefix or variables. The reason may hold $HOME, which expandedWithMissing
// replaces.
Start unavailable(const char *missing) {
    return {Start::Way::Unavailable, {}, {}, {}, {}, missing};
}

// The install folder, and the folder of Wine's files where there is one.
QList<OwnedFolder> ut2004Folders(const Start &start, const char *wineFiles) {
    // The install folder comes first and has false as its last field, the folder of Wine's files
    // follows with true, and both carry the game's start. The order matters as the lists are
    // compared whole. Callers pass the prefix for a Wine build, pfx where Proton keeps a real
    // folder there, and "" where no prefix is on disk.
    QList<OwnedFolder> folders{{ut2004Folder, ut2004Origin, start, false}};
    if (*wineFiles)
        folders << OwnedFolder{wineFiles, ut2004Origin, start, true};
    return folders;
}

// This is what lies in the prefix on disk. None makes no prefix at all, Folder makes a real pfx,
// and UmusLink makes drive_c in the prefix with pfx linking back to it. With the link the cases
// expect the prefix itself, so the same files are not reached through a second path.
enum class Pfx { None, Folder, UmusLink };

// A home as Heroic leaves it; each setter names what differs from a Windows install of
// UT2004 with no settings, no defaults and Proton's pfx folder in its prefix.
struct Layout {
    // Inside Layout this name means the field and not the constant of the file, so the path is
    // spelled out again and a change to the constant does not reach it.
    QString heroic = QStringLiteral(".config/heroic");
    // This record has no "empty: none" like the ones below: layOut writes it for each case.
    QByteArray installed = installedJson("windows", ut2004Folder);
    QByteArray gamesConfig; // empty: none
    QByteArray configJson;  // empty: none
    QByteArray umuCache;    // empty: none
    QStringList windowsPrograms{ut2004Exe};
    QStringList executables; // Wine and Proton builds, umu
    // The Wine cases keep this default too. Making pfx also makes the prefix around it, which is
    // the folder they expect to be found.
    Pfx pfx = Pfx::Folder;
    // Both may start with $HOME and are expanded by the test, not by layOut. A case that sets them
    // must also move Heroic's folder with in(), since layOut looks at that field alone.
    QString configHome; // XDG_CONFIG_HOME, empty: unset
    QString dataHome;   // XDG_DATA_HOME

    Layout in(const QString &folder) const { return with(&Layout::heroic, folder); }
    Layout installs(const QByteArray &json) const { return with(&Layout::installed, json); }
    Layout settings(const QByteArray &json) const { return with(&Layout::gamesConfig, json); }
    Layout defaults(const QByteArray &json) const { return with(&Layout::configJson, json); }
    Layout umuIds(const QByteArray &json) const { return with(&Layout::umuCache, json); }
    // The setters replace a field and do not add to it: games() drops the default UT2004.exe, and
    // a second programs() would drop the first list.
    Layout games(const QStringList &files) const { return with(&Layout::windowsPrograms, files); }
    Layout programs(const QStringList &files) const { return with(&Layout::executables, files); }
    Layout prefix(Pfx kind) const { return with(&Layout::pfx, kind); }
    Layout xdg(const QString &config, const QString &data) const {
        return with(&Layout::configHome, config).with(&Layout::dataHome, data);
    }

private:
    // The change is made to a copy, so setters can be chained on a temporary and a shared layout
    // would stay as it was. T is deduced from the field and from the value, which must agree
    // exactly. That is why each setter takes its field's own type and turns a list in braces into
    // a QStringList first.
    template <typename T> Layout with(T Layout::*field, const T &value) const {
        Layout changed = *this;
        changed.*field = value;
        return changed;
    }
};

// The expected games and folders still hold $HOME, since the home they belong to does not exist
// until the case runs.
struct HeroicCase {
    const char *what;
    Layout layout;
    QList<FoundGame> games;
    QList<OwnedFolder> folders;
};

// "$HOME/" is six characters, so "$HOME/bin/umu-run" becomes "bin/umu-run". A path without it is
// returned unchanged.
QString homeRelative(const QString &path) {
    return path.startsWith("$HOME/") ? path.mid(6) : path;
}

// The cases differ mainly in which programs exist. With Proton settings, geProton alone gives a
// start through proton, umu beside it gives one through umu, and neither gives Unavailable with
// the build's name and path as the reason.
QList<HeroicCase> heroicCases() {
    const QByteArray protonConfig =
        gamesConfig(prefix, geProton, "Proton - GE-Proton8-26", "proton");
    const QByteArray wineConfig = gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine");
    const char *const flatpakProtonBin = "$HOME/.var/app/com.heroicgameslauncher.hgl/config/heroic/"
                                         "tools/proton/GE-Proton8-26/proton";
    // Only Heroic's own folders move into the Flatpak's: the build, PROTONPATH and Steam's folder.
    // The prefix stays below $HOME/Games, because the game's settings name it in full.
    const Start flatpakProton{
        Start::Way::Proton,
        flatpakProtonBin,
        {"waitforexitandrun"},
        prefix,
        protonVariables(
            "umu-0", "$HOME/.var/app/com.heroicgameslauncher.hgl/.steam/steam",
            "$HOME/.var/app/com.heroicgameslauncher.hgl/config/heroic/tools/proton/GE-Proton8-26")};
    // This start shows what becomes of the player's variables. They stand after the install path
    // and before Steam's folders. The quoted "4:0,1,2,3" loses its quotes, and WINEPREFIX,
    // BAD=NAME and the empty name are dropped, so the prefix stays the one from the settings and
    // not /elsewhere. Esync and fsync turned off add the two PROTON_NO_ variables right after
    // PROTONPATH.
    const Start quietProton{Start::Way::Proton,
                            geProton,
                            {"waitforexitandrun"},
                            prefix,
                            {{"GAMEID", "umu-0"},
                             {"STORE", "gog"},
                             {"STEAM_COMPAT_INSTALL_PATH", ut2004Folder},
                             {"DXVK_ASYNC", "1"},
                             {"WINE_CPU_TOPOLOGY", "4:0,1,2,3"},
                             {"STEAM_COMPAT_CLIENT_INSTALL_PATH", "$HOME/.steam/steam"},
                             {"STEAM_COMPAT_DATA_PATH", prefix},
                             {"PROTONPATH", "$HOME/.config/heroic/tools/proton/GE-Proton8-26"},
                             {"PROTON_NO_ESYNC", "1"},
                             {"PROTON_NO_FSYNC", "1"},
                             {"STEAM_COMPAT_APP_ID", "0"},
                             {"SteamAppId", "0"},
                             {"SteamGameId", "heroic-Unreal Tournament 2004"}}};
    // The player's value and Heroic's are joined by a semicolon into one variable, the player's
    // first: d3d9=n,b and winemenubuilder.exe=d become "d3d9=n,b;winemenubuilder.exe=d". It keeps
    // the place Heroic's own value has in wineVariables.
    const Start playersOverrides{Start::Way::Wine,
                                 geWine,
                                 {},
                                 prefix,
                                 {{"GAMEID", "umu-0"},
                                  {"STORE", "gog"},
                                  {"STEAM_COMPAT_INSTALL_PATH", ut2004Folder},
                                  {"WINEDLLOVERRIDES", "d3d9=n,b;winemenubuilder.exe=d"},
                                  {"WINEESYNC", "1"},
                                  {"WINEFSYNC", "1"}}};
    // With XDG_DATA_HOME at $HOME/xdg/data, taking off /data leaves $HOME/xdg, so Steam's folder
    // is $HOME/xdg/.steam/steam. umu moves with XDG_CONFIG_HOME. PROTONPATH does not, since the
    // settings give the build by its full path below $HOME/.config.
    const Start xdgUmu{Start::Way::Umu,
                       "$HOME/xdg/config/heroic/tools/runtimes/umu/umu_run.py",
                       {},
                       prefix,
                       protonVariables("umu-0", "$HOME/xdg/.steam/steam")};
    // The fixture gives this install the same app name, so it takes UT2004's settings and with
    // them its prefix. Only the install path among the variables is Gwent's own. No game is
    // expected, but both folders still carry this start.
    const Start gwentWine{Start::Way::Wine,
                          geWine,
                          {},
                          prefix,
                          {{"GAMEID", "umu-0"},
                           {"STORE", "gog"},
                           {"STEAM_COMPAT_INSTALL_PATH", "$HOME/Games/Heroic/Gwent"},
                           {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"},
                           {"WINEESYNC", "1"},
                           {"WINEFSYNC", "1"}}};
    // Two cases share this start. In one, build and prefix both come from config.json. In the
    // other the game's settings name this Wine build and config.json a Proton one, so it holds
    // only if the prefix alone is taken from the defaults.
    const Start defaultsWine{Start::Way::Wine, geWine, {}, defaultPrefix, wineVariables};
    // Texts and paths are compared exactly, so a reason such as "Heroic's default Wine prefix" is
    // part of what is tested. The native game has an empty start and no folder of Wine's files.
    return {
        {"a Wine build: its own program in the prefix, Wine's menu entries off",
         Layout().settings(wineConfig).programs({geWine}),
         {{8, ut2004Exe, ut2004Origin, wine}},
         ut2004Folders(wine, prefix)},
        {"a Proton build without umu: proton waitforexitandrun, Proton's files in pfx",
         Layout().settings(protonConfig).programs({geProton}),
         {{8, ut2004Exe, ut2004Origin, proton}},
         ut2004Folders(proton, pfx)},
        {"a Proton build with the umu Heroic downloaded: umu-run in the prefix itself",
         Layout().settings(protonConfig).programs({geProton, umu}).prefix(Pfx::UmusLink),
         {{8, ut2004Exe, ut2004Origin, throughUmu}},
         ut2004Folders(throughUmu, prefix)},
        {"umu with the game's id from Heroic's cache of the umu database",
         Layout()
             .settings(protonConfig)
             .umuIds(umuCache)
             .programs({geProton, umu})
             .prefix(Pfx::UmusLink),
         {{8,
           ut2004Exe,
           ut2004Origin,
           {Start::Way::Umu, umu, {}, prefix, protonVariables("umu-13230", "$HOME/.steam/steam")}}},
         ut2004Folders(
             {Start::Way::Umu, umu, {}, prefix, protonVariables("umu-13230", "$HOME/.steam/steam")},
             prefix)},
        {"umu-run on the PATH before Heroic's own",
         Layout().settings(protonConfig).programs({geProton, umu, "$HOME/bin/umu-run"}),
         {{8,
           ut2004Exe,
           ut2004Origin,
           {Start::Way::Umu,
            "$HOME/bin/umu-run",
            {},
            prefix,
            protonVariables("umu-0", "$HOME/.steam/steam")}}},
         ut2004Folders({Start::Way::Umu,
                        "$HOME/bin/umu-run",
                        {},
                        prefix,
                        protonVariables("umu-0", "$HOME/.steam/steam")},
                       pfx)},
        {"umu turned off in the game's settings",
         Layout()
             .settings(gamesConfig(prefix, geProton, "Proton - GE-Proton8-26", "proton",
                                   "    \"disableUMU\": true,\n"))
             .programs({geProton, umu}),
         {{8, ut2004Exe, ut2004Origin, proton}},
         ut2004Folders(proton, pfx)},
        {"a prefix that starts with ~, which Heroic makes the home",
         Layout()
             .settings(gamesConfig("~/Games/Heroic/Prefixes/default/Unreal Tournament 2004", geWine,
                                   "Wine - Wine-GE-Proton8-26", "wine"))
             .programs({geWine}),
         {{8, ut2004Exe, ut2004Origin, wine}},
         ut2004Folders(wine, prefix)},
        {"esync and fsync off, and the player's own variables, quoted and not",
         Layout()
             .settings(gamesConfig(
                 prefix, geProton, "Proton - GE-Proton8-26", "proton",
                 "    \"enableEsync\": false,\n    \"enableFsync\": false,\n"
                 "    \"enviromentOptions\": [\n"
                 "      {\"key\": \"DXVK_ASYNC\", \"value\": \"1\"},\n"
                 "      {\"key\": \"WINE_CPU_TOPOLOGY\", \"value\": \"\\\"4:0,1,2,3\\\"\"},\n"
                 "      {\"key\": \"WINEPREFIX\", \"value\": \"/elsewhere\"},\n"
                 "      {\"key\": \"BAD=NAME\", \"value\": \"x\"},\n"
                 "      {\"key\": \"\", \"value\": \"x\"}\n"
                 "    ],\n"))
             .programs({geProton}),
         {{8, ut2004Exe, ut2004Origin, quietProton}},
         ut2004Folders(quietProton, pfx)},
        {"the player's DLL overrides come before Heroic's",
         Layout()
             .settings(gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine",
                                   "    \"enviromentOptions\": [{\"key\": \"WINEDLLOVERRIDES\", "
                                   "\"value\": \"d3d9=n,b\"}],\n"))
             .programs({geWine}),
         {{8, ut2004Exe, ut2004Origin, playersOverrides}},
         ut2004Folders(playersOverrides, prefix)},
        {"a Proton build that was removed: told, never the player's Wine",
         Layout().settings(protonConfig),
         {{8, ut2004Exe, ut2004Origin,
           unavailable("Heroic's Proton - GE-Proton8-26 ($HOME/.config/heroic/tools/proton/"
                       "GE-Proton8-26/proton)")}},
         ut2004Folders(unavailable("Heroic's Proton - GE-Proton8-26 ($HOME/.config/heroic/tools/"
                                   "proton/GE-Proton8-26/proton)"),
                       pfx)},
        {"a Wine build that was removed",
         Layout().settings(wineConfig),
         {{8, ut2004Exe, ut2004Origin,
           unavailable("Heroic's Wine - Wine-GE-Proton8-26 ($HOME/.config/heroic/tools/wine/"
                       "Wine-GE-Proton8-26/bin/wine)")}},
         ut2004Folders(unavailable("Heroic's Wine - Wine-GE-Proton8-26 ($HOME/.config/heroic/tools/"
                                   "wine/Wine-GE-Proton8-26/bin/wine)"),
                       prefix)},
        {"no settings of its own: Heroic's defaults from config.json",
         Layout()
             .defaults(configJson(defaultPrefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"))
             .programs({geWine})
             .prefix(Pfx::None),
         {{8, ut2004Exe, ut2004Origin, defaultsWine}},
         ut2004Folders(defaultsWine, "")},
        {"settings without a prefix take the default one",
         Layout()
             .settings(gamesConfig("", geWine, "Wine - Wine-GE-Proton8-26", "wine"))
             .defaults(configJson(defaultPrefix, geProton, "Proton - GE-Proton8-26", "proton"))
             .programs({geWine})
             .prefix(Pfx::None),
         {{8, ut2004Exe, ut2004Origin, defaultsWine}},
         ut2004Folders(defaultsWine, "")},
        {"neither settings nor defaults: Heroic's own default Wine cannot be had",
         Layout().prefix(Pfx::None),
         {{8, ut2004Exe, ut2004Origin, unavailable("Heroic's default Wine")}},
         ut2004Folders(unavailable("Heroic's default Wine"), "")},
        {"a build but no prefix anywhere",
         Layout()
             .settings(gamesConfig("", geWine, "Wine - Wine-GE-Proton8-26", "wine"))
             .programs({geWine})
             .prefix(Pfx::None),
         {{8, ut2004Exe, ut2004Origin, unavailable("Heroic's default Wine prefix")}},
         ut2004Folders(unavailable("Heroic's default Wine prefix"), "")},
        {"Heroic follows XDG_CONFIG_HOME; its Steam folder, XDG_DATA_HOME without /data",
         Layout()
             .in("xdg/config/heroic")
             .settings(protonConfig)
             .programs({geProton, "$HOME/xdg/config/heroic/tools/runtimes/umu/umu_run.py"})
             .prefix(Pfx::UmusLink)
             .xdg("$HOME/xdg/config", "$HOME/xdg/data"),
         {{8, ut2004Exe, ut2004Origin, xdgUmu}},
         ut2004Folders(xdgUmu, prefix)},
        {"the Flatpak: Steam's folder in its own, umu-run on our PATH not in its sandbox",
         Layout()
             .in(flatpakHeroic)
             .settings(gamesConfig(prefix, flatpakProtonBin, "Proton - GE-Proton8-26", "proton"))
             .programs({flatpakProtonBin, "$HOME/bin/umu-run"}),
         {{8, ut2004Exe, ut2004Origin, flatpakProton}},
         ut2004Folders(flatpakProton, pfx)},
        {"an executable in another letter case than the table's",
         Layout()
             .settings(wineConfig)
             .games({"$HOME/Games/Heroic/Unreal Tournament 2004/system/ut2004.EXE"})
             .programs({geWine}),
         {{8, "$HOME/Games/Heroic/Unreal Tournament 2004/system/ut2004.EXE", ut2004Origin, wine}},
         ut2004Folders(wine, prefix)},
        {"a native game",
         Layout()
             .installs(installedJson("linux", "$HOME/Games/Heroic/Unreal Tournament"))
             .games({})
             .programs({"$HOME/Games/Heroic/Unreal Tournament/System64/ut-bin-amd64"})
             .prefix(Pfx::None),
         {{7,
           "$HOME/Games/Heroic/Unreal Tournament/System64/ut-bin-amd64",
           {"Heroic: Unreal Tournament", "Heroic: Unreal Tournament"},
           {}}},
         {{"$HOME/Games/Heroic/Unreal Tournament",
           {"Heroic: Unreal Tournament", "Heroic: Unreal Tournament"},
           {},
           false}}},
        {"an install of no known game: its folders only",
         Layout()
             .installs(installedJson("windows", "$HOME/Games/Heroic/Gwent"))
             .settings(wineConfig)
             .games({"$HOME/Games/Heroic/Gwent/Gwent.exe"})
             .programs({geWine}),
         {},
         {{"$HOME/Games/Heroic/Gwent", {"Heroic", "Heroic"}, gwentWine, false},
          {prefix, {"Heroic", "Heroic"}, gwentWine, true}}},
    };
}

// The PATH of the test: $HOME/bin only.
class PathOfHome {
public:
    // A umu-run installed on the machine that runs the tests would turn the Proton cases into umu
    // ones, so the search is kept to the fake home. The old value is saved before the new one is
    // set. The bin folder need not exist: it is there only when a case puts a program in it.
    explicit PathOfHome(const FakeLauncherHome &home)
        : saved_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(home.path("bin")));
    }
    // PATH belongs to the whole process, so it has to be put back or later tests would search a
    // home that is gone.
    ~PathOfHome() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

void layOut(const FakeLauncherHome &home, const Layout &layout) {
    home.write(layout.heroic + "/gog_store/installed.json", layout.installed);
    // The file names start with a slash because they are added directly to Heroic's folder. The
    // game's settings go by its app name, which must be the one in installedJson.
    const std::pair<const char *, QByteArray> records[] = {
        {"/GamesConfig/1207658692.json", layout.gamesConfig},
        {"/config.json", layout.configJson},
        {"/store_cache/umu.json", layout.umuCache}};
    for (const auto &[file, bytes] : records)
        if (!bytes.isEmpty())
            home.write(layout.heroic + file, bytes);
    for (const QString &program : layout.windowsPrograms)
        home.writeWindowsProgram(homeRelative(program));
    for (const QString &executable : layout.executables)
        home.writeExecutable(homeRelative(executable));
    // layout.pfx is the kind, while the bare pfx is the path constant of this file.
    if (layout.pfx == Pfx::Folder)
        home.makeFolder(homeRelative(pfx));
    if (layout.pfx == Pfx::UmusLink) {
        // Making drive_c makes the prefix as well, and the link needs that folder to be there
        // before it can be put inside it. The link's own name is relative to the home, while its
        // target keeps $HOME.
        home.makeFolder(homeRelative(prefix) + "/drive_c");
        home.link(homeRelative(pfx), prefix);
    }
}

// The reason for a start that cannot work is expanded in a step of its own. There $HOME stands in
// the middle of a sentence, as in "Heroic's Proton - GE-Proton8-26 ($HOME/.config/...)". The
// template serves games and folders alike, since both have a start, and works on its own copy of
// the list.
template <typename T> QList<T> expandedWithMissing(const FakeLauncherHome &home, QList<T> items) {
    items = home.expanded(items);
    for (T &item : items)
        item.start.missing = home.expand(item.start.missing);
    return items;
}

TEST(HeroicGames, EachInstallIsFoundAsHeroicStartsIt) {
    for (const HeroicCase &game : heroicCases()) {
        SCOPED_TRACE(game.what);
        // Each case gets a new home, so no file of one case can be found by the next. The home
        // must be declared before PathOfHome, which points into it; the reverse order of
        // destruction then restores PATH first.
        const FakeLauncherHome home;
        const PathOfHome path(home);
        layOut(home, game.layout);
        Places places = home.places();
        // Both are set for each case, and an empty text stands for an unset variable.
        places.configHome = home.expand(game.layout.configHome);
        places.dataHome = home.expand(game.layout.dataHome);
        const Finds finds = findHeroicGames(places);
        // Whole lists are compared, so an extra find, a missing one or another order fails the
        // case.
        EXPECT_EQ(finds.games, expandedWithMissing(home, game.games));
        EXPECT_EQ(finds.folders, expandedWithMissing(home, game.folders));
    }
}

TEST(HeroicGames, HeroicItselfBeforeItsFlatpak) {
    const FakeLauncherHome home;
    // The Flatpak's records are written first, so the expected order cannot come from the order of
    // writing. Both installs have the same app name and differ in their folder, which shows that
    // neither hides the other.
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
    // The size is asserted, not merely expected, because the lines below index the list.
    ASSERT_EQ(finds.games.size(), 2);
    EXPECT_EQ(finds.games[0].path, home.expand(ut2004Exe));
    EXPECT_EQ(finds.games[1].path,
              home.expand("$HOME/Games/Flatpak/Unreal Tournament 2004/System/UT2004.exe"));
}

// Heroic's settings read from bytes, as the fuzz target reads them.
TEST(HeroicGames, SettingsOverTheDefaults) {
    // The prefix starts with ~ to show that the defaults get the same treatment as the game's own
    // settings: with /home/p as the home it becomes /home/p/Prefixes/default.
    const QByteArray defaults = configJson("~/Prefixes/default", "/usr/bin/wine",
                                           "Wine Default - wine-8.0 (Debian 8.0~repack-4)", "wine");
    struct Case {
        const char *what;
        // No value means there is no settings file, and the defaults apply. An empty value is a
        // file without content, which gives no settings at all.
        std::optional<QByteArray> gamesConfig;
        std::optional<HeroicSettings> settings;
    };
    const HeroicWine debianWine{"/usr/bin/wine", "Wine Default - wine-8.0 (Debian 8.0~repack-4)",
                                "wine"};
    // In the case with a file of its own, esync is not named and stays true from the defaults,
    // fsync is false and disableUMU true, hence true, false, true. Only a leading ~ becomes the
    // home, so "~/Games/~x" gives "/home/p/Games/~x". The single quotes around the build's path
    // go, and X=Y is dropped. With values of the wrong kind the prefix and the build end up empty
    // and not as the defaults, while "no" for esync leaves it true.
    const Case cases[] = {
        {"no settings file: the defaults, their prefix's ~ the home", std::nullopt,
         HeroicSettings{"/home/p/Prefixes/default", debianWine, true, true, false, {}}},
        {"a file of the game's own", QByteArray(R"({
  "1207658692": {
    "enableFsync": false,
    "disableUMU": true,
    "enviromentOptions": [{"key": "DXVK_ASYNC", "value": "1"}, {"key": "X=Y", "value": "1"}],
    "winePrefix": "~/Games/~x",
    "wineVersion": {"bin": "'/opt/proton/proton'", "name": "Proton - 9", "type": "proton"}
  },
  "version": "v0",
  "explicit": true
})"),
         HeroicSettings{"/home/p/Games/~x",
                        {"/opt/proton/proton", "Proton - 9", "proton"},
                        true,
                        false,
                        true,
                        {{"DXVK_ASYNC", "1"}}}},
        {"another game's entry only: the defaults",
         QByteArray(R"({"1": {"winePrefix": "/x"}, "version": "v0"})"),
         HeroicSettings{"/home/p/Prefixes/default", debianWine, true, true, false, {}}},
        {"values of the wrong kind read as empty, still over the defaults",
         QByteArray(R"({"1207658692": {"winePrefix": 7, "wineVersion": "wine",)"
                    R"( "enableEsync": "no", "enviromentOptions": {"A": "1"}}})"),
         HeroicSettings{"", {}, true, true, false, {}}},
        {"a file cut short: Heroic does not start the game", QByteArray("{\"1207658692\": {"),
         std::nullopt},
        {"an empty file", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseHeroicSettings(c.gamesConfig, defaults, "1207658692", "/home/p"),
                  c.settings);
    }
}

struct HostileCase {
    const char *what;
    // The function changes a home that already gives finds. It is a plain function pointer, so the
    // lambdas in the table cannot capture anything and reach the files through the constants above
    // them.
    void (*spoil)(const FakeLauncherHome &);
};

// Built from heroic when the program starts, so it has to stay below that constant in this file.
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
         // The file has to go first, as its name is needed for the link. The link then points at
         // its own path, so following it never reaches a file.
         QFile::remove(home.path(installedFile));
         home.link(installedFile, "$HOME/" + installedFile);
     }},
    {"the game config garbage",
     [](const FakeLauncherHome &home) {
         // Settings that are there but cannot be parsed take the folders away along with the game,
         // and there is no falling back to defaults.
         home.write(configFile, "\xff\xfe{\0\"1\0");
     }},
    {"a huge game config",
     [](const FakeLauncherHome &home) {
         home.writeHuge(configFile, 6 * 1024 * 1024);
     }},
    {"the game config a folder",
     [](const FakeLauncherHome &home) {
         // This is not the same as having no settings file, which would still give the game with
         // an unavailable start. Something stands at the path but cannot be read as a file.
         QFile::remove(home.path(configFile));
         home.makeFolder(configFile);
     }},
    {"an app name that leaves GamesConfig",
     [](const FakeLauncherHome &home) {
         // Joined to GamesConfig, this name leads back to the very settings file that exists.
         // Reading it would succeed, so the case passes only if the name itself is turned down.
         home.write(installedFile, installedJson("windows", ut2004Folder)
                                       .replace("\"1207658692\"", "\"../GamesConfig/1207658692\""));
     }},
    {"an install path in Latin-1",
     [](const FakeLauncherHome &home) {
         // The byte e9 is é in Latin-1, but followed by a plain r it is not valid UTF-8.
         home.write(installedFile,
                    installedJson("windows", "$HOME/Games/Heroic/Unreal Tournament 2004")
                        .replace("Heroic/Unreal", "H\xe9roic/Unreal"));
     }},
    {"a relative install path",
     [](const FakeLauncherHome &home) {
         // Seen from the home this names the folder where the game really is, so only the missing
         // root keeps it from being found.
         home.write(installedFile, installedJson("windows", "Games/Heroic/Unreal Tournament 2004"));
     }},
    {"a DLC",
     [](const FakeLauncherHome &home) {
         // All else in the entry stays valid, and the install folder still holds the game, so the
         // flag alone must rule it out.
         home.write(installedFile, installedJson("windows", ut2004Folder)
                                       .replace("\"is_dlc\": false", "\"is_dlc\": true"));
     }},
    {"a platform Heroic does not start here",
     [](const FakeLauncherHome &home) {
         home.write(installedFile, installedJson("osx", ut2004Folder));
     }},
};

TEST(HeroicGames, HostileRecordsGiveNothing) {
    for (const HostileCase &hostile : hostileCases) {
        SCOPED_TRACE(hostile.what);
        const FakeLauncherHome home;
        // This first home is complete but for the Wine build, which is not needed: its lack makes
        // the start unavailable and leaves the game's folders to be found.
        home.write(installedFile, installedJson("windows", ut2004Folder));
        home.write(configFile, gamesConfig(prefix, geWine, "Wine - Wine-GE-Proton8-26", "wine"));
        home.writeWindowsProgram(homeRelative(ut2004Exe));
        home.makeFolder(homeRelative(prefix));
        // The two are the install folder and the prefix. Checking them before the damage shows
        // that the empty result afterwards comes from the spoiled record and not from a home that
        // never worked.
        ASSERT_EQ(findHeroicGames(home.places()).folders.size(), 2);
        hostile.spoil(home);
        const Finds finds = findHeroicGames(home.places());
        EXPECT_EQ(finds.games, QList<FoundGame>());
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

} // namespace
} // namespace vorbix::games
