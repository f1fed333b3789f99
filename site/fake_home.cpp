#include "site/fake_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace vorbix::testing {

namespace {

// The header that Wine writes at the top of a prefix's system.reg.
const QByteArray SystemRegHeader = "WINE REGISTRY Version 2\n"
                                   ";; All keys relative to \\\\Machine\n"
                                   "\n"
                                   "#arch=win64\n"
                                   "\n";

// The executable's first bytes: enough for a file that is only looked at.
const QByteArray WindowsProgram = "MZ\x90";

// A text as an SQL literal.
QString sqlText(QString text) {
    // A quote inside the text is doubled, so it's becomes 'it''s'. The text is taken by value
    // because replace() changes it in place.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The file name of an executable's path, of either kind.
QString executableName(const QString &path) {
    // One backslash is enough to treat the path as a Windows one: C:\Program
    // Files\Ventrilo\Ventrilo.exe gives Ventrilo.exe.
    return path.section(path.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/'),
                        -1);
}

// The entries of a mapping below a key, indented by four; "{}" for none.
QByteArray mappingOf(const QByteArray &entries) {
    // The result has to end its line, because bottleYml() puts the next key straight after it.
    // Entries bring their own closing newline, as those of programAdded() and programInstalled()
    // do.
    return entries.isEmpty() ? QByteArray(" {}\n") : "\n" + entries;
}

} // namespace

// A complete bottle.yml: the Bottle's fields are filled in and the other settings are fixed.
// Values go in without escapes, so a name or path has to be valid as a plain YAML scalar.
QByteArray bottleYml(const Bottle &bottle) {
    // The keys stand in byte order, capitals before small letters. An empty runner is written as
    // '' since a bare key would read as null in YAML.
    return "Arch: " + bottle.arch.toUtf8() +
           "\nCompatData: ''\nCreation_Date: '2024-03-02 18:11:42.508212'\nCustom_Path: " +
           (bottle.customPath ? "true" : "false") +
           "\nDLL_Overrides:" + mappingOf(bottle.dllOverrides) +
           "DXVK: dxvk-2.3\nEnvironment: Gaming\nEnvironment_Variables:" +
           mappingOf(bottle.environmentVariables) +
           "External_Programs:" + mappingOf(bottle.programs) +
           "Installed_Dependencies:\n- vcredist2019\nLanguage: " + bottle.language.toUtf8() +
           "\nLatencyFleX: latencyflex-v0.1.1\nNVAPI: dxvk-nvapi-v0.7.0\nName: " +
           bottle.name.toUtf8() +
           "\nParameters:\n    custom_dpi: 96\n    decorated: true\n    discrete_gpu: false\n"
           "    dxvk: true\n    dxvk_nvapi: false\n    fixme_logs: false\n    fsr: false\n"
           "    fsr_quality_mode: none\n    fsr_sharpening_strength: 2\n"
           "    fullscreen_capture: false\n    gamemode: false\n    gamescope: false\n"
           "    gamescope_borderless: false\n    gamescope_fps: 0\n    gamescope_fps_no_focus: 0\n"
           "    gamescope_fullscreen: true\n    gamescope_game_height: 0\n"
           "    gamescope_game_width: 0\n    gamescope_scaling: false\n"
           "    gamescope_window_height: 0\n    gamescope_window_width: 0\n"
           "    latencyflex: false\n    mangohud: false\n"
           "    mangohud_display_on_game_start: true\n    mouse_warp: true\n    obsvkc: false\n"
           "    pulseaudio_latency: false\n    renderer: gl\n    sandbox: false\n    sync: " +
           bottle.sync.toUtf8() +
           "\n    take_focus: false\n    use_be_runtime: true\n    use_eac_runtime: true\n"
           "    use_runtime: false\n    use_steam_runtime: false\n"
           "    versioning_automatic: false\n    versioning_compression: false\n"
           "    versioning_exclusion_patterns: false\n    virtual_desktop: false\n"
           "    virtual_desktop_res: 1280x720\n    vkbasalt: false\n    vkd3d: true\n"
           "    vmtouch: false\n    vmtouch_cache_cwd: false\nPath: " +
           bottle.path.toUtf8() +
           "\nRunner: " + (bottle.runner.isEmpty() ? QByteArray("''") : bottle.runner.toUtf8()) +
           "\nRunnerPath: ''\nSandbox:\n    share_net: false\n    share_sound: false\n"
           "State: 0\nUninstallers: {}\nUpdate_Date: '2024-03-02 18:20:01.120044'\n"
           "VKD3D: vkd3d-proton-2.11\nVersioning: false\nVersioning_Exclusion_Patterns: []\n"
           "Windows: win10\nWorkingDir: ''\ndata: {}\nrun_in_terminal: false\n"
           "session_arguments: ''\n";
}

// An entry for a Bottle's programs, ready to be joined with others: it is indented for the mapping
// and ends its line. The id serves as the key and again as a field, and the executable's name is
// taken from the path.
QByteArray programAdded(const QString &id, const QString &name, const QString &path,
                        const QString &folder) {
    return "    " + id.toUtf8() +
           ":\n        arguments: ''\n        dxvk: true\n        dxvk_nvapi: false\n"
           "        executable: " +
           executableName(path).toUtf8() + "\n        folder: " + folder.toUtf8() +
           "\n        icon: ''\n        id: " + id.toUtf8() + "\n        name: " + name.toUtf8() +
           "\n        path: " + path.toUtf8() + "\n        vkd3d: true\n";
}

// The shorter form of an entry: it lacks the folder, the icon and the dxvk and vkd3d settings that
// programAdded() writes, so a reader has to manage with the path.
QByteArray programInstalled(const QString &id, const QString &name, const QString &path) {
    return "    " + id.toUtf8() +
           ":\n        arguments: ''\n        executable: " + executableName(path).toUtf8() +
           "\n        id: " + id.toUtf8() + "\n        name: " + name.toUtf8() +
           "\n        path: " + path.toUtf8() + "\n";
}

QByteArray bottlePlaceholder(const QString &bottleFolder) {
    return "Path: " + bottleFolder.toUtf8() + "\n";
}

// Nothing touches the disk yet; the first write() or link() creates the folder. The path should be
// absolute, because it ends up inside the files written, and have no closing slash, since at()
// adds one.
FakeHome::FakeHome(QString home)
    : home_(std::move(home)) {}

QString FakeHome::at(const QString &relative) const {
    return home_ + QLatin1Char('/') + relative;
}

void FakeHome::write(const QString &relative, const QByteArray &bytes) const {
    const QString path = at(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Sets the owner's rights and takes away those of group and others. The file has to exist, so this
// comes after write().
void FakeHome::makeExecutable(const QString &relative) const {
    QFile::setPermissions(at(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The target is stored as it stands and need not exist yet; a relative one counts from the link's
// folder, so ../drive_c in dosdevices is the drive_c beside it. QFile::link() takes the target
// first, the other way round from here.
void FakeHome::link(const QString &relative, const QString &target) const {
    QDir().mkpath(QFileInfo(at(relative)).path());
    QFile::link(target, at(relative));
}

// The layouts share no files, so a caller may also pick single ones, in whatever order.
void FakeHome::layOutEveryLauncher() {
    layOutSteam();
    layOutOldUnreal();
    layOutLutris();
    layOutHeroic();
    layOutBottles();
    layOutWine();
}

// Counter-Strike in the main library; Call of Duty 2 in a second one on another disk;
// Unreal Tournament's manifest says it still needs an update, so it is no game found.
void FakeHome::layOutSteam() {
    const QString root = at(".local/share/Steam");
    const QString second = at("Disks/Games/SteamLibrary");
    // Both links lead to the same root, so a search that follows them meets one library by several
    // paths.
    link(".steam/steam", root);
    link(".steam/root", root);
    // The ids under "apps" have to agree with the manifests written below: 10 and 13240 in this
    // library, 2630 in the second.
    write(".local/share/Steam/steamapps/libraryfolders.vdf",
          "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + root.toUtf8() +
              "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"8115408536419413447\"\n"
              "\t\t\"totalsize\"\t\t\"0\"\n\t\t\"update_clean_bytes_tally\"\t\t\"0\"\n"
              "\t\t\"time_last_update_corruption\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n"
              "\t\t\t\"10\"\t\t\"21651742\"\n\t\t\t\"13240\"\t\t\"61209213\"\n\t\t}\n\t}\n"
              "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
              second.toUtf8() +
              "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"3320473813372218146\"\n"
              "\t\t\"totalsize\"\t\t\"500107862016\"\n\t\t\"apps\"\n\t\t{\n"
              "\t\t\t\"2630\"\t\t\"4395749377\"\n\t\t}\n\t}\n}\n");
    // Four values change from game to game; size, build and depot are the same in each manifest,
    // so games cannot be told apart by them.
    const auto manifest = [](const char *appId, const char *name, const char *installDir,
                             const char *stateFlags) {
        return QByteArray("\"AppState\"\n{\n\t\"appid\"\t\t\"") + appId +
               "\"\n\t\"universe\"\t\t\"1\"\n\t\"LauncherPath\"\t\t\"/home/p/.local/share/Steam/"
               "ubuntu12_32/steam\"\n\t\"name\"\t\t\"" +
               name + "\"\n\t\"StateFlags\"\t\t\"" + stateFlags + "\"\n\t\"installdir\"\t\t\"" +
               installDir +
               "\"\n\t\"LastUpdated\"\t\t\"1700000000\"\n\t\"SizeOnDisk\"\t\t\"21651742\"\n"
               "\t\"buildid\"\t\t\"5799761\"\n\t\"LastOwner\"\t\t\"76561197960287930\"\n"
               "\t\"AutoUpdateBehavior\"\t\t\"0\"\n\t\"AllowOtherDownloadsWhileRunning\"\t\t\"0\"\n"
               "\t\"InstalledDepots\"\n\t{\n\t\t\"11\"\n\t\t{\n\t\t\t\"manifest\"\t\t"
               "\"3340765326488366213\"\n\t\t\t\"size\"\t\t\"21651742\"\n\t\t}\n\t}\n}\n";
    };
    write(".local/share/Steam/steamapps/appmanifest_10.acf",
          manifest("10", "Counter-Strike", "Half-Life", "4"));
    // The literal is split because E is a hexadecimal digit: joined, it would be read as part of
    // the escape before it.
    write(".local/share/Steam/steamapps/common/Half-Life/hl_linux", "\x7f"
                                                                    "ELF");
    makeExecutable(".local/share/Steam/steamapps/common/Half-Life/hl_linux");
    write(".local/share/Steam/steamapps/common/Half-Life/cstrike/liblist.gam", "game \"CS\"\n");
    // 1026 is 1024 + 2 and lacks the bit 4 that the other two manifests have set. The program file
    // is written all the same, so it is the state flags that set this game apart.
    write(".local/share/Steam/steamapps/appmanifest_13240.acf",
          manifest("13240", "Unreal Tournament: Game of the Year Edition", "Unreal Tournament",
                   "1026"));
    write(".local/share/Steam/steamapps/common/Unreal Tournament/System/UnrealTournament.exe",
          WindowsProgram);
    write("Disks/Games/SteamLibrary/steamapps/appmanifest_2630.acf",
          manifest("2630", "Call of Duty 2", "Call of Duty 2", "4"));
    write("Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe", WindowsProgram);
}

// The community installer's native Unreal Tournament.
void FakeHome::layOutOldUnreal() {
    // No launcher's record goes with it: the program at this path is the whole evidence of the
    // game.
    write(".local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64", "\x7f"
                                                                           "ELF");
    makeExecutable(".local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64");
}

// Unreal Tournament 2004 in a prefix of its own, with the Wine build its YAML names.
void FakeHome::layOutLutris() {
    const QString prefix = at("Games/unreal-tournament-2004");
    // The folder under runners/wine carries the version string passed on below, which is how the
    // YAML's version leads to this program.
    write(".local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine", "#!/bin/sh\n");
    makeExecutable(".local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine");
    write("Games/unreal-tournament-2004/system.reg", SystemRegHeader);
    write("Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe", WindowsProgram);
    layOutLutrisGame({"Unreal Tournament 2004", "unreal-tournament-2004-1700000000", "wine", prefix,
                      prefix + "/drive_c/UT2004/System/UT2004.exe", prefix, "lutris-7.2-2-x86_64"});
}

// The YAML as Lutris's writer leaves it: the sections game, system and wine, keys sorted.
void FakeHome::layOutLutrisGame(const LutrisGame &game) {
    QByteArray yaml = "game:\n  arch: win64\n  exe: " + game.exe.toUtf8() + "\n";
    // An empty prefix or Wine version leaves its line or section out, as in the file of a game
    // that does not name them.
    if (!game.prefix.isEmpty())
        yaml += "  prefix: " + game.prefix.toUtf8() + "\n";
    yaml += "system: {}\n";
    if (!game.wineVersion.isEmpty())
        yaml += "wine:\n  version: " + game.wineVersion.toUtf8() + "\n";
    write(".config/lutris/games/" + game.configPath + ".yml", yaml);

    // Written by SQLite's own tool, not by the driver that the client reads it with.
    QDir().mkpath(at(".local/share/lutris"));
    // The slug is the config path without its last part: unreal-tournament-2004-1700000000 gives
    // unreal-tournament-2004. The table is made on the first call, and a further call adds a row.
    // This arg() fills the places in one pass, so a value that itself holds %2 is left alone.
    const QString sql =
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, "
            "installer_slug TEXT, parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, "
            "directory TEXT, updated DATETIME, lastplayed INTEGER, installed INTEGER, "
            "installed_at INTEGER, year INTEGER, configpath TEXT, has_custom_banner INTEGER, "
            "has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL, hidden "
            "INTEGER, service TEXT, service_id TEXT, discord_id TEXT);"
            "INSERT INTO games (name, slug, platform, runner, directory, installed, "
            "installed_at, configpath, playtime, hidden) VALUES (%1, %2, 'Windows', %3, %4, 1, "
            "1700000000, %5, 0.0, 0);")
            .arg(sqlText(game.name), sqlText(game.configPath.section(QLatin1Char('-'), 0, -2)),
                 sqlText(game.runner), sqlText(game.directory), sqlText(game.configPath));
    // The arguments go to the program without a shell, so spaces and quotes in the statement
    // arrive unchanged. A tool that is missing, crashes or reports an SQL error gives a result
    // other than 0.
    if (QProcess::execute(QStringLiteral("sqlite3"), {at(".local/share/lutris/pga.db"), sql}) != 0)
        throw std::runtime_error("cannot write pga.db (is sqlite3 installed?)");
}

// Unreal Tournament from GOG, through Heroic: its Proton build through the umu that Heroic
// downloads, in a prefix umu made (Wine's files in the prefix itself, "pfx" a link back).
// Heroic writes its JSON with JSON.stringify; config.json holds the defaults of its first
// start.
void FakeHome::layOutHeroic() {
    // These paths are put into the JSON as they are, so the home's path must not hold a quote or a
    // backslash.
    const QByteArray install = at("Games/Heroic/Unreal Tournament GOTY").toUtf8();
    const QByteArray prefix = at("Games/Heroic/Prefixes/default/Unreal Tournament GOTY").toUtf8();
    const QByteArray proton = at(".config/heroic/tools/proton/GE-Proton8-26/proton").toUtf8();
    write("Games/Heroic/Unreal Tournament GOTY/System/UnrealTournament.exe", WindowsProgram);
    // The appName ties the files together: 1207658691 is also the name of the game's settings file
    // and the key inside it. The executable is left empty, so the program has to be found from
    // install_path.
    write(".config/heroic/gog_store/installed.json",
          "{\"installed\":[{\"platform\":\"windows\",\"executable\":\"\",\"install_path\":\"" +
              install +
              "\",\"install_size\":\"561.32 MiB\",\"is_dlc\":false,\"version\":\"469d\","
              "\"appName\":\"1207658691\",\"installedWith\":\"gog-dl\",\"language\":\"en-US\","
              "\"versionEtag\":\"\\\"4031230231\\\"\"}]}");
    write(
        ".config/heroic/GamesConfig/1207658691.json",
        "{\n  \"1207658691\": {\n    \"autoInstallDxvk\": true,\n    \"enableEsync\": true,\n"
        "    \"enableFsync\": true,\n    \"enviromentOptions\": [],\n    \"wrapperOptions\": [],\n"
        "    \"disableUMU\": false,\n    \"winePrefix\": \"" +
            prefix + "\",\n    \"wineVersion\": {\n      \"bin\": \"" + proton +
            "\",\n      \"name\": \"Proton - GE-Proton8-26\",\n      \"type\": \"proton\"\n"
            "    }\n  },\n  \"version\": \"v0\",\n  \"explicit\": true\n}");
    // The default prefix is the folder above the game's own and has no system.reg, so a reader
    // that took it in place of the game's setting would find no Wine files there.
    write(".config/heroic/config.json",
          "{\n  \"defaultSettings\": {\n    \"defaultInstallPath\": \"" +
              at("Games/Heroic").toUtf8() +
              "\",\n    \"enableEsync\": true,\n    \"enableFsync\": true,\n"
              "    \"enviromentOptions\": [],\n    \"winePrefix\": \"" +
              at("Games/Heroic/Prefixes/default").toUtf8() +
              "\",\n    \"wineVersion\": {\n      \"bin\": \"" + proton +
              "\",\n      \"name\": \"Proton - GE-Proton8-26\",\n      \"type\": \"proton\"\n"
              "    }\n  },\n  \"version\": \"v0\"\n}");
    write(".config/heroic/tools/proton/GE-Proton8-26/proton", "#!/usr/bin/env python3\n");
    makeExecutable(".config/heroic/tools/proton/GE-Proton8-26/proton");
    write(".config/heroic/tools/runtimes/umu/umu_run.py", "#!/usr/bin/env python3\n");
    makeExecutable(".config/heroic/tools/runtimes/umu/umu_run.py");
    write("Games/Heroic/Prefixes/default/Unreal Tournament GOTY/system.reg", SystemRegHeader);
    write("Games/Heroic/Prefixes/default/Unreal Tournament GOTY/tracked_files", "");
    QDir().mkpath(at("Games/Heroic/Prefixes/default/Unreal Tournament GOTY/drive_c"));
    // An absolute link from the prefix to itself: pfx/system.reg is the same file as system.reg. A
    // recursive walk that follows links would go round in circles here.
    link("Games/Heroic/Prefixes/default/Unreal Tournament GOTY/pfx", QString::fromUtf8(prefix));
}

// Ventrilo in a bottle of Bottles' default runner, registered by the installer that put
// it there.
void FakeHome::layOutBottles() {
    // The folder soda-7.0-9 has to match the runner named in bottle.yml below.
    for (const char *wine : {"wine", "wine64"}) {
        const QString file =
            QStringLiteral(".local/share/bottles/runners/soda-7.0-9/bin/") + QLatin1String(wine);
        write(file, "#!/bin/sh\n");
        makeExecutable(file);
    }
    write(".local/share/bottles/bottles/Voice/system.reg", SystemRegHeader);
    write(".local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo/Ventrilo.exe",
          WindowsProgram);
    link(".local/share/bottles/bottles/Voice/dosdevices/c:", "../drive_c");
    // C:\Program Files\Ventrilo\Ventrilo.exe leads through dosdevices/c: to the file written
    // above. The path Voice is the bottle's folder name, not a full path, as customPath is false.
    write(
        ".local/share/bottles/bottles/Voice/bottle.yml",
        bottleYml({QStringLiteral("Voice"), QStringLiteral("Voice"), false,
                   QStringLiteral("soda-7.0-9"), QStringLiteral("win64"),
                   programInstalled(QStringLiteral("5a2b7c40-0f1e-4c1a-9d6e-3f3a1b2c4d5e"),
                                    QStringLiteral("Ventrilo"),
                                    QStringLiteral("C:\\Program Files\\Ventrilo\\Ventrilo.exe"))}));
}

// The registry that the games' own installers wrote, as Wine stores it.
void FakeHome::layOutWine() {
    // Four backslashes here are two in the file, where Wine's format has them stand for one in the
    // key or value. The install folders must match the paths written below: C:\Hry is drive_c/Hry.
    write(".wine/system.reg",
          SystemRegHeader +
              "[Software\\\\Wow6432Node\\\\Activision\\\\Call of Duty] 1700000000\n"
              "#time=1da1b2c3d4e5f60\n"
              "\"InstallPath\"=\"C:\\\\Program Files (x86)\\\\Call of Duty\"\n"
              "\"Version\"=\"1.5\"\n\n"
              "[Software\\\\Wow6432Node\\\\Monolith Productions\\\\Aliens vs. Predator 2\\\\1.0] "
              "1700000000\n"
              "#time=1da1b2c3d4e5f61\n"
              "\"InstallDir\"=\"C:\\\\Hry\\\\Aliens vs. Predator 2\"\n\n");
    write(".wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe", WindowsProgram);
    write(".wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe", WindowsProgram);
    link(".wine/dosdevices/c:", "../drive_c");
}

} // namespace vorbix::testing
