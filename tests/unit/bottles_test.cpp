// Bottles' programs in a fake home: each bottle's bottle.yml as Bottles writes it
// (site/fake_home.h: bottleYml), its programs as bottles-cli and Bottles' installers add
// them, its runners as Bottles unpacks them.

#include "common/games/bottles.h"
#include "common/games/game_finder.h"
#include "site/fake_home.h"
#include "tests/unit/fake_launcher_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorbix::games {
namespace {

using testing::Bottle;
using testing::bottlePlaceholder;
using testing::bottleYml;
using testing::programAdded;
using testing::programInstalled;
using Variables = QList<QPair<QString, QString>>;

// Paths in the tables start with a literal $HOME because they are written before any fake home
// exists. Each test makes its own home, then strips the prefix to lay files out and expands it in
// the values it expects.
const QString bottlesData = QStringLiteral("$HOME/.local/share/bottles");
const QString flatpakData = QStringLiteral("$HOME/.var/app/com.usebottles.bottles/data/bottles");
// This path and those below are built from the ones above while the program starts, in the order
// they are defined, so a constant has to stay below those it uses.
const QString gamesBottle = bottlesData + "/bottles/Games";
const QString gamesYml = gamesBottle + "/bottle.yml";
const QString ut2004InGames = gamesBottle + "/drive_c/UT2004/System/UT2004.exe";
const QString soda = bottlesData + "/runners/soda-7.0-9/bin/wine";
const Origin gamesOrigin{"Bottles: Games", "Bottles: Games"};
// Two ids are enough, as no bottle here lists more than two programs; within one bottle.yml the
// entries need different ones.
const char *const id1 = "5f3b1c52-8a0e-4c6b-9d7e-2b1f4e6a9c01";
const char *const id2 = "0c8d2e4f-1a3b-4c5d-8e9f-7a6b5c4d3e21";

// Turns a table path into what the fake home's writing functions are given: "$HOME/bin/wine" loses
// its first six characters and becomes "bin/wine". A path without the prefix comes back unchanged.
QString homeRelative(const QString &path) {
    return path.startsWith("$HOME/") ? path.mid(6) : path;
}

// The empty third member holds the arguments that go before the game. Only the Flatpak's own Wine
// needs them, and the case for it spells its Start out in full.
Start wineStart(const QString &program, const QString &prefix, const Variables &variables = {}) {
    return {Start::Way::Wine, program, {}, prefix, variables};
}

// A bottle whose Wine cannot be found still has its prefix, but no program to run; the last member
// says in words what is missing. Tests compare that text too, so changing a message in the finder
// means changing it here.
Start unavailable(const QString &prefix, const QString &missing) {
    return {Start::Way::Unavailable, {}, {}, prefix, {}, missing};
}

// UT2004 inside the Games bottle, added with bottles-cli by its Linux path.
QByteArray ut2004Added() {
    // The path is the one on the Linux side, so no drive letter has to be resolved. Cases about
    // C:, D: and E: build their own entry instead.
    return programAdded(id1, "UT2004", ut2004InGames, gamesBottle + "/drive_c/UT2004/System");
}

// The 64-bit bottle Games with the given runner.
Bottle gamesWith(const QString &runner, const QByteArray &programs = ut2004Added()) {
    // The bottle is 64-bit, so a wine64 beside the runner's wine is expected to be preferred.
    // Cases that need a 32-bit bottle or another name fill in a Bottle themselves.
    return {"Games", "Games", false, runner, "win64", programs};
}

// GE-Proton's toolmanifest.vdf, as its release archive holds it.
const QByteArray protonToolManifest = "\"manifest\"\n{\n  \"version\" \"2\"\n"
                                      "  \"commandline\" \"/proton %verb%\"\n"
                                      "  \"require_tool_appid\" \"1628350\"\n"
                                      "  \"use_sessions\" \"1\"\n"
                                      "  \"compatmanager_layer_name\" \"proton\"\n}\n";

// Where flatpak keeps the files of Bottles' Flatpak in the player's installation.
const QString flatpakFiles =
    "$HOME/.local/share/flatpak/app/com.usebottles.bottles/x86_64/stable/"
    "4f6c1d0a9b8e7f3a2c5d6e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b/files";

// One bottle layout and what the finder has to make of it. The members up to dataHome describe the
// disk and the environment; games and folders are the complete expected result, so an extra find
// fails a case as much as a missing one.
struct BottlesCase {
    const char *what;
    QList<QPair<QString, QByteArray>> files;
    // Programs that really exist on disk. A program named in a bottle.yml but absent here plays
    // one that was deleted: its bottle is still expected, the game is not.
    QStringList windowsPrograms;
    QStringList executables;              // runners' Wines; $HOME/bin is the PATH of every case
    QList<QPair<QString, QString>> links; // link, target
    QString dataHome;                     // XDG_DATA_HOME; empty: unset
    // The leading number of an entry tells which game it is: 8 goes with UT2004.exe, 2 with
    // CoDMP.exe and 6 with ventrilo.exe.
    QList<FoundGame> games;
    // Bottles are expected here even when they yield no game, or when their Wine is unavailable,
    // since files inside them still belong to them.
    QList<OwnedFolder> folders;
};

// Cases where a wrong Wine would be tempting put that Wine on disk as well. For the runner
// caffe-9.7, which is not installed, both soda and $HOME/bin/wine exist, and the expected start is
// still Unavailable. When adding a case, lay out the wrong choice too, or the case cannot tell the
// two apart.
QList<BottlesCase> bottlesCases() {
    const QString soda64 = soda + "64";
    // This is the plain wine although the bottle is 64-bit: the cases that expect it install only
    // bin/wine, so there is no wine64 to prefer. Adding soda64 to one of them would change the
    // start it has to expect.
    const Start sodaStart = wineStart(soda, gamesBottle);
    const QString oldBottle = bottlesData + "/bottles/Old";
    const QString codInOld = oldBottle + "/drive_c/CoD/CoDMP.exe";
    const Origin oldOrigin{"Bottles: Old", "Bottles: Old"};
    const QByteArray codAdded = programAdded(id2, "CoD", codInOld, oldBottle + "/drive_c/CoD");
    // A 32-bit bottle sharing its runner with the 64-bit Games. Both wine and wine64 are installed
    // in that case, so the choice has to come from each bottle's architecture and not from what
    // the runner offers.
    const Bottle old32{"Old", "Old", false, "soda-7.0-9", "win32", codAdded};
    // With a toolmanifest.vdf in this folder the Wine is expected in files/bin, or in dist/bin
    // when both exist. Without the manifest the same files/bin/wine does not count, and the bottle
    // becomes unavailable with this folder named in the message.
    const QString ge = bottlesData + "/runners/GE-Proton8-26";
    const QString custom = "$HOME/Games/Bottles/Custom-Bottle";
    const QString codInCustom = custom + "/drive_c/Games/CoD/CoDMP.exe";
    // The origin shows the bottle's name, with its space, and not the name of its folder,
    // Custom-Bottle. In the other bottles of this table the two are the same, so only this case
    // tells them apart.
    const Origin customOrigin{"Bottles: Custom Bottle", "Bottles: Custom Bottle"};
    // The same bottle below the Flatpak's data folder. With sys-wine it must not take the wine in
    // PATH, which is there in both of those cases: it runs through flatpak when the Flatpak's
    // files are found and is unavailable otherwise.
    const QString flatpakBottle = flatpakData + "/bottles/Games";
    const QString ut2004InFlatpak = flatpakBottle + "/drive_c/UT2004/System/UT2004.exe";
    const QByteArray ut2004InFlatpakAdded =
        programAdded(id1, "UT2004", ut2004InFlatpak, flatpakBottle + "/drive_c/UT2004/System");
    // The case for this runner also installs soda in the data folder outside the Flatpak, so
    // looking the runner up in the wrong one gives a different path and fails. Its bottle is
    // 32-bit and gets bin/wine.
    const QString flatpakSoda = flatpakData + "/runners/soda-7.0-9/bin/wine";
    // The spelling on disk. The case records C:\Program Files\Ventrilo\Ventrilo.exe, and the path
    // found must be this one, because names on a Linux file system depend on letter case while
    // Windows paths do not.
    const QString ventrilo = gamesBottle + "/drive_c/Program Files/VENTRILO/ventrilo.exe";
    // Where the data lies when XDG_DATA_HOME is $HOME/.data. The case for it leaves a complete
    // bottle and runner in ~/.local/share too, and neither may appear in the result.
    const QString xdgData = "$HOME/.data/bottles";
    const QString xdgBottle = xdgData + "/bottles/Games";
    // Of the three drive cases, C: without dosdevices falls back to drive_c, D: follows its link
    // out of the bottle to $HOME/Disks/Games, and E: has no link, so its program is dropped
    // although the same file exists behind D:.
    return {
        {"an installed runner: its bin/wine",
         {{gamesYml, bottleYml(gamesWith("soda-7.0-9"))}},
         {ut2004InGames},
         {soda},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, sodaStart}},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        {"the runner's wine64 for a 64-bit bottle, its wine for a 32-bit one",
         {{gamesYml, bottleYml(gamesWith("soda-7.0-9"))},
          {oldBottle + "/bottle.yml", bottleYml(old32)}},
         {ut2004InGames, codInOld},
         {soda, soda64},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, wineStart(soda64, gamesBottle)},
          {2, codInOld, oldOrigin, wineStart(soda, oldBottle)}},
         {{gamesBottle, gamesOrigin, wineStart(soda64, gamesBottle), true},
          {oldBottle, oldOrigin, wineStart(soda, oldBottle), true}}},
        {"a runner built on Proton, as its toolmanifest.vdf says: files/bin/wine64",
         {{gamesYml, bottleYml(gamesWith("GE-Proton8-26"))},
          {ge + "/toolmanifest.vdf", protonToolManifest}},
         {ut2004InGames},
         {ge + "/files/bin/wine", ge + "/files/bin/wine64"},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, wineStart(ge + "/files/bin/wine64", gamesBottle)}},
         {{gamesBottle, gamesOrigin, wineStart(ge + "/files/bin/wine64", gamesBottle), true}}},
        {"a Proton build with dist/ beside files/: dist/bin/wine",
         {{gamesYml, bottleYml({"Games", "Games", false, "GE-Proton8-26", "win32", ut2004Added()})},
          {ge + "/toolmanifest.vdf", protonToolManifest}},
         {ut2004InGames},
         {ge + "/dist/bin/wine", ge + "/files/bin/wine"},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, wineStart(ge + "/dist/bin/wine", gamesBottle)}},
         {{gamesBottle, gamesOrigin, wineStart(ge + "/dist/bin/wine", gamesBottle), true}}},
        {"files/bin/wine without a toolmanifest.vdf: no Wine that Bottles would run",
         {{gamesYml, bottleYml(gamesWith("GE-Proton8-26"))}},
         {ut2004InGames},
         {ge + "/files/bin/wine"},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin,
           unavailable(gamesBottle, "the Bottles runner GE-Proton8-26 (" + ge + ")")}},
         {{gamesBottle, gamesOrigin,
           unavailable(gamesBottle, "the Bottles runner GE-Proton8-26 (" + ge + ")"), true}}},
        {"a runner that is not installed: unavailable, never another Wine",
         {{gamesYml, bottleYml(gamesWith("caffe-9.7"))}},
         {ut2004InGames},
         {soda, "$HOME/bin/wine"},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin,
           unavailable(gamesBottle,
                       "the Bottles runner caffe-9.7 (" + bottlesData + "/runners/caffe-9.7)")}},
         {{gamesBottle, gamesOrigin,
           unavailable(gamesBottle,
                       "the Bottles runner caffe-9.7 (" + bottlesData + "/runners/caffe-9.7)"),
           true}}},
        {"no runner named",
         {{gamesYml, bottleYml(gamesWith(""))}},
         {ut2004InGames},
         {"$HOME/bin/wine"},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin,
           unavailable(gamesBottle, "a Bottles runner (bottle.yml names none)")}},
         {{gamesBottle, gamesOrigin,
           unavailable(gamesBottle, "a Bottles runner (bottle.yml names none)"), true}}},
        {"sys-wine: the wine in PATH, the wine64 beside it for a 64-bit bottle",
         {{gamesYml, bottleYml(gamesWith("sys-wine-9.0"))},
          {oldBottle + "/bottle.yml",
           bottleYml({"Old", "Old", false, "sys-wine-9.0", "win32", codAdded})}},
         {ut2004InGames, codInOld},
         {"$HOME/bin/wine", "$HOME/bin/wine64"},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, wineStart("$HOME/bin/wine64", gamesBottle)},
          {2, codInOld, oldOrigin, wineStart("$HOME/bin/wine", oldBottle)}},
         {{gamesBottle, gamesOrigin, wineStart("$HOME/bin/wine64", gamesBottle), true},
          {oldBottle, oldOrigin, wineStart("$HOME/bin/wine", oldBottle), true}}},
        {"sys-wine without a wine in PATH",
         {{gamesYml, bottleYml(gamesWith("sys-wine-9.0"))}},
         {ut2004InGames},
         {soda},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin,
           unavailable(gamesBottle, "wine in PATH, for sys-wine-9.0")}},
         {{gamesBottle, gamesOrigin, unavailable(gamesBottle, "wine in PATH, for sys-wine-9.0"),
           true}}},
        {"sys-wine of the Flatpak: the Flatpak's own Wine, run inside it",
         {{flatpakBottle + "/bottle.yml",
           bottleYml(gamesWith("sys-wine-9.0", ut2004InFlatpakAdded))}},
         {ut2004InFlatpak},
         {"$HOME/bin/wine", flatpakFiles + "/bin/wine", flatpakFiles + "/bin/wine64"},
         {{"$HOME/.local/share/flatpak/app/com.usebottles.bottles/current", "x86_64/stable"},
          {"$HOME/.local/share/flatpak/app/com.usebottles.bottles/x86_64/stable/active",
           "4f6c1d0a9b8e7f3a2c5d6e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b"}},
         {},
         {{8,
           ut2004InFlatpak,
           gamesOrigin,
           {Start::Way::Wine,
            "flatpak",
            {"run", "--command=wine64", "com.usebottles.bottles"},
            flatpakBottle,
            {}}}},
         {{flatpakBottle,
           gamesOrigin,
           {Start::Way::Wine,
            "flatpak",
            {"run", "--command=wine64", "com.usebottles.bottles"},
            flatpakBottle,
            {}},
           true}}},
        {"sys-wine of a Flatpak that is no longer installed",
         {{flatpakBottle + "/bottle.yml",
           bottleYml(gamesWith("sys-wine-9.0", ut2004InFlatpakAdded))}},
         {ut2004InFlatpak},
         {"$HOME/bin/wine"},
         {},
         {},
         {{8, ut2004InFlatpak, gamesOrigin,
           unavailable(flatpakBottle, "the Wine of Bottles' Flatpak, for sys-wine-9.0")}},
         {{flatpakBottle, gamesOrigin,
           unavailable(flatpakBottle, "the Wine of Bottles' Flatpak, for sys-wine-9.0"), true}}},
        {"the Flatpak's own runner",
         {{flatpakBottle + "/bottle.yml",
           bottleYml({"Games", "Games", false, "soda-7.0-9", "win32", ut2004InFlatpakAdded})}},
         {ut2004InFlatpak},
         {flatpakSoda, soda},
         {},
         {},
         {{8, ut2004InFlatpak, gamesOrigin, wineStart(flatpakSoda, flatpakBottle)}},
         {{flatpakBottle, gamesOrigin, wineStart(flatpakSoda, flatpakBottle), true}}},
        {"a bottle kept elsewhere, found through its placeholder.yml",
         {{bottlesData + "/bottles/Custom-Bottle/placeholder.yml", bottlePlaceholder(custom)},
          {custom + "/bottle.yml",
           bottleYml({"Custom Bottle", custom, true, "soda-7.0-9", "win32",
                      programAdded(id1, "CoD", codInCustom, custom + "/drive_c/Games/CoD")})}},
         {codInCustom},
         {soda},
         {},
         {},
         {{2, codInCustom, customOrigin, wineStart(soda, custom)}},
         {{custom, customOrigin, wineStart(soda, custom), true}}},
        {"C:\\ as a Bottles installer records it, in the letter case on disk",
         {{gamesYml,
           bottleYml(gamesWith(
               "soda-7.0-9",
               programInstalled(id1, "Ventrilo", "C:\\Program Files\\Ventrilo\\Ventrilo.exe")))}},
         {ventrilo},
         {soda},
         {{gamesBottle + "/dosdevices/c:", "../drive_c"}},
         {},
         {{6, ventrilo, gamesOrigin, sodaStart}},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        {"C:\\ in a bottle that has no dosdevices yet: its drive_c",
         {{gamesYml, bottleYml(gamesWith(
                         "soda-7.0-9", programAdded(id1, "UT2004", "C:\\UT2004\\System\\UT2004.exe",
                                                    gamesBottle + "/drive_c/UT2004/System")))}},
         {ut2004InGames},
         {soda},
         {},
         {},
         {{8, ut2004InGames, gamesOrigin, sodaStart}},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        // bottles-cli derives the folder of a D: path as Bottles' get_exe_parent_dir does.
        {"D:\\ through the drive that Bottles linked in the bottle's dosdevices",
         {{gamesYml, bottleYml(gamesWith(
                         "soda-7.0-9", programAdded(id1, "UT2004", "D:\\UT2004\\System\\UT2004.exe",
                                                    gamesBottle + "D:/UT2004/System")))}},
         {"$HOME/Disks/Games/UT2004/System/UT2004.exe"},
         {soda},
         {{gamesBottle + "/dosdevices/c:", "../drive_c"},
          {gamesBottle + "/dosdevices/d:", "$HOME/Disks/Games"}},
         {},
         {{8, "$HOME/Disks/Games/UT2004/System/UT2004.exe", gamesOrigin, sodaStart}},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        {"a drive that the bottle does not have: the bottle only",
         {{gamesYml, bottleYml(gamesWith(
                         "soda-7.0-9", programAdded(id1, "UT2004", "E:\\UT2004\\System\\UT2004.exe",
                                                    gamesBottle + "E:/UT2004/System")))}},
         {"$HOME/Disks/Games/UT2004/System/UT2004.exe"},
         {soda},
         {{gamesBottle + "/dosdevices/d:", "$HOME/Disks/Games"}},
         {},
         {},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        {"a program outside the bottle starts in the bottle, with its runner",
         {{gamesYml,
           bottleYml(gamesWith("soda-7.0-9",
                               programAdded(id1, "UT2004", "$HOME/Games/UT2004/System/UT2004.exe",
                                            "$HOME/Games/UT2004/System")))}},
         {"$HOME/Games/UT2004/System/UT2004.exe"},
         {soda},
         {},
         {},
         {{8, "$HOME/Games/UT2004/System/UT2004.exe", gamesOrigin, sodaStart}},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        {"XDG_DATA_HOME: Bottles' data below it, and not in ~/.local/share",
         {{xdgBottle + "/bottle.yml",
           bottleYml(gamesWith("soda-7.0-9",
                               programAdded(id1, "UT2004", xdgBottle + "/drive_c/UT2004.exe",
                                            xdgBottle + "/drive_c")))},
          {gamesYml, bottleYml(gamesWith("soda-7.0-9"))}},
         {xdgBottle + "/drive_c/UT2004.exe", ut2004InGames},
         {xdgData + "/runners/soda-7.0-9/bin/wine", soda},
         {},
         "$HOME/.data",
         {{8, xdgBottle + "/drive_c/UT2004.exe", gamesOrigin,
           wineStart(xdgData + "/runners/soda-7.0-9/bin/wine", xdgBottle)}},
         {{xdgBottle, gamesOrigin, wineStart(xdgData + "/runners/soda-7.0-9/bin/wine", xdgBottle),
           true}}},
        {"a program that is no known game: the bottle only",
         {{gamesYml,
           bottleYml(gamesWith("soda-7.0-9",
                               programAdded(id1, "Notepad++",
                                            gamesBottle + "/drive_c/Notepad++/notepad++.exe",
                                            gamesBottle + "/drive_c/Notepad++")))}},
         {gamesBottle + "/drive_c/Notepad++/notepad++.exe"},
         {soda},
         {},
         {},
         {},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
        {"a program that was deleted: the bottle only",
         {{gamesYml, bottleYml(gamesWith("soda-7.0-9"))}},
         {},
         {soda},
         {},
         {},
         {},
         {{gamesBottle, gamesOrigin, sodaStart, true}}},
    };
}

// PATH for the look-up of a sys- runner's wine, put back afterwards.
class PathSetTo {
public:
    // The environment belongs to the whole process, so an object of this class must live until the
    // finder has returned. It has to be a named variable: an unnamed temporary would put PATH back
    // at the end of its own statement.
    explicit PathSetTo(const QString &path)
        : saved_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~PathSetTo() { qputenv("PATH", saved_); }
    // A copy would put PATH back a second time, possibly in the middle of another object's life.
    PathSetTo(const PathSetTo &) = delete;
    PathSetTo &operator=(const PathSetTo &) = delete;

private:
    QByteArray saved_;
};

// Builds one case in a fresh home. It only writes files; PATH and the data home are left to the
// test, since they have to be set around the call of the finder.
void layOut(const FakeLauncherHome &home, const BottlesCase &bottle) {
    // PATH names this folder in every case, so it is made even when no executable goes into it.
    home.makeFolder("bin");
    for (const auto &[file, bytes] : bottle.files)
        home.write(homeRelative(file), bytes);
    for (const QString &program : bottle.windowsPrograms)
        home.writeWindowsProgram(homeRelative(program));
    for (const QString &executable : bottle.executables)
        home.writeExecutable(homeRelative(executable));
    // The link's own path is made relative to the home, but its target is not. "../drive_c" has to
    // stay relative to dosdevices, and "$HOME/Disks/Games" has to stay whole: cut to "Disks/Games"
    // it would be looked up inside dosdevices.
    for (const auto &[link, target] : bottle.links)
        home.link(homeRelative(link), target);
}

// Runs the table above: lay the case out, point PATH and the data home into the fake home, search,
// then compare both lists whole. EXPECT lets the remaining cases run after a failure, and the
// trace names the one that failed.
TEST(BottlesGames, EachBottleStartsItsProgramsAsBottlesDoes) {
    for (const BottlesCase &bottle : bottlesCases()) {
        SCOPED_TRACE(bottle.what);
        // A home for each case, so that a runner or bottle of one case cannot turn up in the next.
        const FakeLauncherHome home;
        layOut(home, bottle);
        // The fake bin is the whole PATH, so a Wine installed on the machine that runs the tests
        // cannot be found for a sys-wine bottle.
        const PathSetTo path(home.path("bin"));
        Places places = home.places();
        places.dataHome = home.expand(bottle.dataHome);
        const Finds finds = findBottlesGames(places);
        EXPECT_EQ(finds.games, home.expanded(bottle.games));
        EXPECT_EQ(finds.folders, home.expanded(bottle.folders));
    }
}

// One set of bottle settings and the variables its start has to carry. The runner and the game are
// the same throughout, so the variables are the only difference between the expected starts.
struct VariablesCase {
    const char *what;
    Bottle bottle;
    // Puts a file at dev/ntsync below the fake system root. Without it the kernel counts as
    // lacking ntsync, whatever the wineserver contains.
    bool ntsyncDevice;
    QByteArray wineserver; // beside the runner's wine
    // The expected variables as a list, so their order counts as well as their values.
    Variables variables;
};

// The length is given because the bytes contain zeros; without it the array would end after the
// four bytes of "\x7f" and "ELF". They add up as 4 + 3 + 11 + 1 + 6 = 25. The literal is split
// after \x7f because the E that follows would be read as another hex digit.
const QByteArray wineserverWithNtsync("\x7f"
                                      "ELF\0\0\0/dev/ntsync\0server",
                                      25);

// The rows also fix some quieter rules: MANGOHUD without a value is left out, the language "sys"
// sets no LC_ALL, and WINEFSYNC '0' from the bottle replaces the '1' that fsync would add instead
// of standing beside it. In the last row the bottle's own variable comes first, then the language,
// then the sync setting, while its DLL overrides are joined to the existing value with a
// semicolon.
const VariablesCase variablesCases[] = {
    {"Bottles' defaults: nothing", gamesWith("soda-7.0-9"), false, {}, {}},
    {"the bottle's own variables in the file's order; WINEPREFIX stays the bottle",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(),
      "    DXVK_FRAME_RATE: '60'\n    DXVK_HUD: fps\n    MANGOHUD:\n"
      "    WINEPREFIX: /home/p/.wine\n"},
     false,
     {},
     {{"DXVK_FRAME_RATE", "60"}, {"DXVK_HUD", "fps"}}},
    {"its language, with the encoding Bottles adds",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(), {}, {}, "cs_CZ"},
     false,
     {},
     {{"LC_ALL", "cs_CZ.UTF-8"}}},
    {"a language with its encoding",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(), {}, {}, "ja_JP.eucJP"},
     false,
     {},
     {{"LC_ALL", "ja_JP.eucJP"}}},
    {"esync",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(), {}, {}, "sys", "esync"},
     false,
     {},
     {{"WINEESYNC", "1"}}},
    {"fsync, unless the bottle's variables say otherwise",
     {"Games",
      "Games",
      false,
      "soda-7.0-9",
      "win64",
      ut2004Added(),
      "    WINEFSYNC: '0'\n",
      {},
      "sys",
      "fsync"},
     false,
     {},
     {{"WINEFSYNC", "0"}}},
    {"ntsync where the kernel and the runner's wineserver have it",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(), {}, {}, "sys", "ntsync"},
     true,
     wineserverWithNtsync,
     {{"WINENTSYNC", "1"}}},
    {"ntsync without the kernel's device: fsync",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(), {}, {}, "sys", "ntsync"},
     false,
     wineserverWithNtsync,
     {{"WINEFSYNC", "1"}}},
    {"ntsync with a wineserver built without it: fsync",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(), {}, {}, "sys", "ntsync"},
     true,
     "\x7f"
     "ELF server",
     {{"WINEFSYNC", "1"}}},
    {"the DLL overrides of the bottle",
     {"Games",
      "Games",
      false,
      "soda-7.0-9",
      "win64",
      ut2004Added(),
      {},
      "    d3dx9_43: n,b\n    xinput1_3: n\n"},
     false,
     {},
     {{"WINEDLLOVERRIDES", "d3dx9_43=n,b;xinput1_3=n"}}},
    {"the DLL overrides after a WINEDLLOVERRIDES of the bottle's variables",
     {"Games", "Games", false, "soda-7.0-9", "win64", ut2004Added(),
      "    WINEDLLOVERRIDES: dinput8=n,b\n", "    d3dx9_43: n,b\n", "de_DE", "fsync"},
     false,
     {},
     {{"WINEDLLOVERRIDES", "dinput8=n,b;d3dx9_43=n,b"},
      {"LC_ALL", "de_DE.UTF-8"},
      {"WINEFSYNC", "1"}}},
};

// What Bottles sets for a start that changes what runs, on the bottle and its programs alike.
TEST(BottlesGames, TheVariablesBottlesSetsForAStart) {
    // Each round installs the same game and runner and varies only the bottle.yml, the wineserver
    // and the device file. A difference in the result therefore comes from the settings under
    // test.
    for (const VariablesCase &c : variablesCases) {
        SCOPED_TRACE(c.what);
        const FakeLauncherHome home;
        home.write(homeRelative(gamesYml), bottleYml(c.bottle));
        home.writeWindowsProgram(homeRelative(ut2004InGames));
        // Only bin/wine is made, so the 64-bit bottles here start with it, as the expected start
        // below says.
        home.writeExecutable(homeRelative(soda));
        // An empty value means that the runner has no wineserver file at all, which differs from
        // the row whose wineserver exists but does not mention ntsync.
        if (!c.wineserver.isEmpty())
            home.write(homeRelative(bottlesData) + "/runners/soda-7.0-9/bin/wineserver",
                       c.wineserver);
        // A plain empty file is enough here: ntsync is expected as soon as something exists at
        // this path and the wineserver supports it.
        if (c.ntsyncDevice)
            home.write("root/dev/ntsync", "");
        // Made in the cases without the device too, so that the system root is a folder that
        // exists but has no dev/ntsync.
        home.makeFolder("root");
        Places places = home.places();
        // Without this the answer could depend on whether the machine running the tests has the
        // ntsync device.
        places.systemRoot = home.path("root");
        // One start serves both comparisons: the game found and the bottle's folder must carry the
        // same variables, so that a file started from the folder runs like a listed program.
        const Start start = wineStart(soda, gamesBottle, c.variables);
        const Finds finds = findBottlesGames(places);
        EXPECT_EQ(finds.games,
                  home.expanded(QList<FoundGame>{{8, ut2004InGames, gamesOrigin, start}}));
        EXPECT_EQ(finds.folders,
                  home.expanded(QList<OwnedFolder>{{gamesBottle, gamesOrigin, start, true}}));
    }
}

// A file that a bottle lists starts in that bottle, even where another bottle holds it.
TEST(BottlesGames, TheBottleThatListsAFileStartsIt) {
    // Two bottles compete for one file: Games lists it, while it lies inside Other's drive_c. They
    // have different runners, so the start shows which one won. The search goes through findGames,
    // because ownership is settled in its combined result.
    const FakeLauncherHome home;
    const QString otherBottle = bottlesData + "/bottles/Other";
    const QString inOther = otherBottle + "/drive_c/UT2004/System/UT2004.exe";
    home.write(
        homeRelative(gamesYml),
        bottleYml(gamesWith("soda-7.0-9", programAdded(id1, "UT2004", inOther,
                                                       otherBottle + "/drive_c/UT2004/System"))));
    home.write(homeRelative(otherBottle) + "/bottle.yml",
               bottleYml({"Other", "Other", false, "caffe-9.7", "win64"}));
    // Gives Other a registry file as a Wine prefix has it, so that it is a plausible owner for the
    // files inside it.
    home.write(homeRelative(otherBottle) + "/system.reg", "WINE REGISTRY Version 2\n");
    home.writeWindowsProgram(homeRelative(inOther));
    home.writeExecutable(homeRelative(soda));
    home.writeExecutable(homeRelative(bottlesData) + "/runners/caffe-9.7/bin/wine");
    const FoundGames found = findGames(home.places());
    // Paths are expanded before the look-up, as the result holds real ones. A file without an
    // owner yields an empty Owner, which fails the comparison instead of reading an empty
    // optional.
    const auto owner = [&](const QString &file) {
        return found.ownerOf(home.expand(file)).value_or(Owner{});
    };
    // Listing beats location: the start uses soda and the prefix of Games, although the file is
    // inside Other.
    EXPECT_EQ(owner(inOther), (Owner{gamesOrigin, home.expanded(wineStart(soda, gamesBottle))}));
    // A file that no bottle lists belongs to the bottle around it. It does not exist on disk, so
    // the answer has to come from the folder alone.
    EXPECT_EQ(owner(otherBottle + "/drive_c/other.exe"),
              (Owner{{"Bottles: Other", "Bottles: Other"},
                     home.expanded(
                         wineStart(bottlesData + "/runners/caffe-9.7/bin/wine", otherBottle))}));
}

// Bottles by folder name, Bottles itself before its Flatpak, programs in the file's order.
TEST(BottlesGames, BottlesInAFixedOrder) {
    // The bottles are written in the reverse of the expected order, the Flatpak's first and Mike
    // last, so an order that merely follows their creation would fail. Alpha sorts before Mike by
    // name, yet has to come last because it belongs to the Flatpak.
    const FakeLauncherHome home;
    home.write(homeRelative(flatpakData) + "/bottles/Alpha/bottle.yml",
               bottleYml({"Flatpak Alpha", "Alpha", false, "soda-7.0-9", "win64",
                          programAdded(id1, "UT2004", "$HOME/Games/third/UT2004.exe",
                                       "$HOME/Games/third")}));
    home.write(
        homeRelative(bottlesData) + "/bottles/Zulu/bottle.yml",
        bottleYml({"Zulu", "Zulu", false, "soda-7.0-9", "win64",
                   programAdded(id2, "CoD", "$HOME/Games/second/CoDMP.exe", "$HOME/Games/second") +
                       programAdded(id1, "UT2004", "$HOME/Games/second/UT2004.exe",
                                    "$HOME/Games/second")}));
    home.write(homeRelative(bottlesData) + "/bottles/Mike/bottle.yml",
               bottleYml({"Mike", "Mike", false, "soda-7.0-9", "win64",
                          programAdded(id1, "UT2004", "$HOME/Games/first/UT2004.exe",
                                       "$HOME/Games/first")}));
    // The programs must exist, since a deleted one is not listed. No runner is installed, which
    // leaves the starts unavailable but does not remove the games.
    for (const char *program : {"Games/first/UT2004.exe", "Games/second/CoDMP.exe",
                                "Games/second/UT2004.exe", "Games/third/UT2004.exe"})
        home.writeWindowsProgram(program);
    // Only the paths are compared: the starts do not matter here, and the folder names first,
    // second and third make a wrong order easy to read in a failure.
    QStringList paths;
    for (const FoundGame &game : findBottlesGames(home.places()).games)
        paths << game.path;
    EXPECT_EQ(paths, QStringList({home.expand("$HOME/Games/first/UT2004.exe"),
                                  home.expand("$HOME/Games/second/CoDMP.exe"),
                                  home.expand("$HOME/Games/second/UT2004.exe"),
                                  home.expand("$HOME/Games/third/UT2004.exe")}));
}

// A title and the raw text of a file that must be rejected. The placeholder test below uses it
// too, and there the text goes into placeholder.yml.
struct HostileCase {
    const char *what;
    QByteArray yml;
};

// Where a case gives the full path of UT2004.exe, the test has created that file, so an empty
// result is due to the text and not to a missing game. The alias bomb grows eightfold at each
// level: a holds 8 items, b 64, c 512, d 4096, and Name would unfold to 32768. Adding levels makes
// it far more costly for a reader that expands aliases.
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
    {"Environment_Variables a list",
     "Name: Games\nPath: Games\nEnvironment_Variables:\n- DXVK_HUD=fps\nExternal_Programs:\n"
     "  u:\n    path: $HOME/.local/share/bottles/bottles/Games/drive_c/UT2004/System/UT2004.exe\n"},
    {"Parameters a text",
     "Name: Games\nPath: Games\nParameters: fsync\nExternal_Programs:\n  u:\n    path: "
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

// A malformed file has to cost the whole bottle, not just its programs. That is stricter than for
// a deleted program, where the table above still expects the bottle's folder.
TEST(BottlesGames, HostileBottleFilesGiveNothing) {
    for (const HostileCase &hostile : hostileCases) {
        SCOPED_TRACE(hostile.what);
        const FakeLauncherHome home;
        home.write(homeRelative(gamesYml), hostile.yml);
        // The game is there to be found, so a reader that is too lenient shows up as an unexpected
        // entry.
        home.writeWindowsProgram(homeRelative(ut2004InGames));
        const Finds finds = findBottlesGames(home.places());
        EXPECT_EQ(finds.games, QList<FoundGame>());
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

// Bottles reads an entry's placeholder.yml before its bottle.yml; one that names no bottle
// leaves the entry out.
TEST(BottlesGames, APlaceholderThatNamesNoBottleGivesNothing) {
    // The bottle at this place is complete: its bottle.yml, program and runner are all valid. Only
    // the placeholder stands between it and the finder, so an empty result can be credited to the
    // placeholder.
    const QString custom = "$HOME/Games/Bottles/Custom-Bottle";
    const QByteArray customYml = bottleYml(
        {"Custom Bottle", custom, true, "soda-7.0-9", "win64",
         programAdded(id1, "UT2004", custom + "/drive_c/UT2004.exe", custom + "/drive_c")});
    // The relative path would lead to the real bottle if it were resolved from the home, and the
    // list contains the right path as its only item. Both must be refused and not repaired.
    const HostileCase placeholders[] = {
        {"no Path", "Name: Custom Bottle\n"},
        {"a Path of no folder with a bottle.yml", bottlePlaceholder("$HOME/Games/Bottles/Gone")},
        {"a relative Path", bottlePlaceholder("Games/Bottles/Custom-Bottle")},
        {"garbage", "\x01\x02\xff\xfe{[\x7f: :"},
        {"a Path that is a list", "Path:\n- " + custom.toUtf8() + "\n"},
    };
    for (const HostileCase &placeholder : placeholders) {
        SCOPED_TRACE(placeholder.what);
        const FakeLauncherHome home;
        home.write(homeRelative(custom) + "/bottle.yml", customYml);
        home.writeWindowsProgram(homeRelative(custom) + "/drive_c/UT2004.exe");
        home.writeExecutable(homeRelative(soda));
        // Beside a bottle.yml of its own, which the placeholder hides.
        home.write(homeRelative(bottlesData) + "/bottles/Custom-Bottle/placeholder.yml",
                   placeholder.yml);
        // This file is valid and points to the real bottle, so falling back on it after a bad
        // placeholder would find the game and fail the test.
        home.write(homeRelative(bottlesData) + "/bottles/Custom-Bottle/bottle.yml", customYml);
        const Finds finds = findBottlesGames(home.places());
        EXPECT_EQ(finds.games, QList<FoundGame>());
        EXPECT_EQ(finds.folders, QList<OwnedFolder>());
    }
}

// Names written in Latin-1 by an older Wine or a copied disk: the bottle is still the
// player's, but a program whose path is no UTF-8 cannot be named, so it is left out.
TEST(BottlesGames, AProgramPathInLatin1IsLeftOut) {
    // The folder and program are made with system calls because their names are bytes that are not
    // valid UTF-8, and a QString could not carry them to the disk unchanged.
    const FakeLauncherHome home;
    // The e after \xe8 is written as \x65, since a plain e would be taken as one more digit of the
    // escape. The file holds the same bytes as the folder name below, so the path in it does match
    // something on disk.
    home.write(homeRelative(gamesYml),
               "Name: Hry \xe8\x65sk\xe9\nPath: Games\nRunner: sys-wine-9.0\n"
               "External_Programs:\n  u:\n    path: "
               "$HOME/.local/share/bottles/bottles/Games/drive_c/Hry \xe8\x65sk\xe9/"
               "UT2004.exe\n");
    // mkdir creates only the last folder of a path, so drive_c has to exist first.
    home.makeFolder(homeRelative(gamesBottle) + "/drive_c");
    // Encoding applies only to the part of the path that is ordinary text; the Latin-1 bytes are
    // appended afterwards and stay as they are.
    const QByteArray folder = QFile::encodeName(home.path(homeRelative(gamesBottle) + "/drive_c")) +
                              "/Hry \xe8\x65sk\xe9";
    // These are ASSERTs because without the file the empty list of games below would prove
    // nothing.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // If creat fails it returns -1, and closing -1 fails too, so this one comparison checks both
    // calls.
    ASSERT_EQ(::close(::creat((folder + "/UT2004.exe").constData(), 0644)), 0);
    const Finds finds = findBottlesGames(home.places());
    EXPECT_EQ(finds.games, QList<FoundGame>());
    // Stops the test before the first element of an empty list is read.
    ASSERT_EQ(finds.folders.size(), 1);
    // Only the folder is compared. PATH is not replaced in this test, so the start of a sys-wine
    // bottle depends on the machine.
    EXPECT_EQ(finds.folders[0].folder, home.expand(gamesBottle));
}

// All the broken entries share one home and are searched in a single call, so none of them may
// stop the search, and any that is wrongly accepted shows in the lists below.
TEST(BottlesGames, UnreadableOrMissingFilesGiveNothing) {
    const FakeLauncherHome home;
    const QString bottles = homeRelative(bottlesData) + "/bottles";
    // At 6 MiB this bottle.yml is far larger than a real one and has to be passed over; the
    // placeholder of Big further down gets the same size.
    home.writeHuge(homeRelative(gamesYml), 6 * 1024 * 1024);
    // A link to itself cannot be opened: the system gives up after following too many links. The
    // next line does the same with a bottle's folder in place of its file.
    home.link(bottles + "/Loop/bottle.yml", "$HOME/" + bottles + "/Loop/bottle.yml");
    home.link(bottles + "/Looped", "$HOME/" + bottles + "/Looped");
    home.makeFolder(bottles + "/Empty");
    // A plain file where a bottle's folder belongs, so looking for a bottle.yml below it fails.
    home.write(bottles + "/NotAFolder", "Name: x\n");
    home.writeHuge(bottles + "/Big/placeholder.yml", 6 * 1024 * 1024);
    home.makeFolder(bottles + "/Pipe");
    // Opening a pipe for reading normally waits until something opens it for writing, which
    // nothing does here. A finder that opened it that way would hang the test instead of failing
    // it, so a run that stops here points to this entry.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(bottles + "/Pipe/placeholder.yml")), 0600), 0);
    const Finds finds = findBottlesGames(home.places());
    EXPECT_EQ(finds.games, QList<FoundGame>());
    EXPECT_EQ(finds.folders, QList<OwnedFolder>());
}

} // namespace
} // namespace vorbix::games
