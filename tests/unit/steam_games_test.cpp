// Steam's games in fake homes laid out as Steam leaves them: roots reached through links,
// libraries of both libraryfolders.vdf formats, manifests by their StateFlags, install
// folders whose letter case differs, Flatpak and Snap, and hostile files.

#include "common/games/known_games.h"
#include "common/games/steam.h"
#include "tests/unit/steam_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorbix::games {

// Builds a throwaway home folder for each test, runs findSteamGames over it and compares what
// comes back with the expected games and owned folders. SteamHome holds the paths and the helpers
// that write manifests, programs, folders and links, and found() hands the home to the finder, so
// a test lays out everything before it calls found(). Results are compared as whole lists, so a
// surplus entry, a duplicate or another order fails as surely as a missing one. The parameterized
// fixtures build on SteamHome and vary one thing each: the manifest's values, the programs in the
// game's folder, or the damage done to one file.
void PrintTo(const FoundGame &game, std::ostream *out) {
    *out << game.field << " " << game.path.toStdString() << " ("
         << game.origin.english.toStdString() << ": " << game.start.program.toStdString() << " "
         << game.start.words.join(' ').toStdString() << ")";
}

// GoogleTest finds PrintTo through the namespace of the printed type, so this has to stay outside
// the unnamed namespace below; in there a failed comparison would no longer print through it.
void PrintTo(const OwnedFolder &folder, std::ostream *out) {
    *out << folder.folder.toStdString() << " (" << folder.origin.english.toStdString() << ": "
         << folder.start.program.toStdString() << " " << folder.start.words.join(' ').toStdString()
         << ")";
}

namespace {

using namespace steamfiles;

const Origin steam{QStringLiteral("Steam"), QStringLiteral("Steam")};
const Origin flatpakSteam{QStringLiteral("Steam (Flatpak)"), QStringLiteral("Steam (Flatpak)")};
const Origin snapSteam{QStringLiteral("Steam (Snap)"), QStringLiteral("Steam (Snap)")};

// The words are the program's arguments in order: nativeStart("10") expects "steam -applaunch 10".
Start nativeStart(const char *appId) {
    return {Start::Way::Steam, QStringLiteral("steam"), {"-applaunch", appId}, {}, {}};
}
// The Flatpak client is started through flatpak, so "run" and the application's ID come before
// Steam's own arguments: "flatpak run com.valvesoftware.Steam -applaunch 2620".
Start flatpakStart(const char *appId) {
    return {Start::Way::Steam,
            QStringLiteral("flatpak"),
            {"run", "com.valvesoftware.Steam", "-applaunch", appId},
            {},
            {}};
}
Start snapStart(const char *appId) {
    return {
        Start::Way::Steam, QStringLiteral("snap"), {"run", "steam", "-applaunch", appId}, {}, {}};
}

class SteamHome : public testing::Test {
protected:
    // Has to be declared before home and root: members are initialized in order of declaration,
    // and both paths are built from it. GoogleTest makes a new fixture for each test, so no files
    // carry over from one to the next.
    QTemporaryDir temp;
    const QString home = temp.path() + "/home/player";
    const QString root = home + "/.local/share/Steam";

    Places places() const { return {home, {}, {}}; }

    // Makes missing parent folders first, so tests can name deep paths straight away. An ASSERT
    // here ends only this helper: the failure is recorded, but the calling test runs on.
    static void write(const QString &path, const QByteArray &bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // The mode is set after writing, because a newly created file has no execute bit. That bit is
    // what tells a native program from a plain file in these tests.
    static void program(const QString &path) {
        write(path, "#!/bin/sh\n");
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static void folder(const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }
    // Takes the link first and its target second, the reverse of QFile::link. The target need not
    // exist yet, which lets tests link to a root before filling it and build loops.
    static void link(const QString &path, const QString &target) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(QFile::link(target, path));
    }
    // Writes the manifest only. The install folder is left to the test, so the two can disagree in
    // letter case or the folder can be missing.
    static void manifest(const QString &library, int appId, const char *name,
                         const QByteArray &flags, const QString &installDir) {
        write(library + "/steamapps/appmanifest_" + QString::number(appId) + ".acf",
              appManifest(appId, QString::fromUtf8(name), flags, installDir));
    }
    // Counter-Strike as Steam installs it on Linux: Half-Life's folder with its mod.
    static void counterStrike(const QString &library) {
        manifest(library, 10, "Counter-Strike", "4", "Half-Life");
        // Both native programs are there, so each test using this layout also expects hl_linux to
        // win over hl.sh.
        program(library + "/steamapps/common/Half-Life/hl_linux");
        program(library + "/steamapps/common/Half-Life/hl.sh");
        folder(library + "/steamapps/common/Half-Life/cstrike");
    }
    Finds found() const { return findSteamGames(places()); }
};

TEST_F(SteamHome, FindsTheUsualNativeSteamAndItsSecondLibrary) {
    const QString second = temp.path() + "/mnt/games/SteamLibrary";
    // Both links lead to the folder that is also found at root, yet the expected lists hold its
    // apps once, under root's own path.
    link(home + "/.steam/steam", root);
    link(home + "/.steam/root", root);
    link(temp.path() + "/mnt/games-link", temp.path() + "/mnt/games");
    // The third entry reaches the second library again through games-link, and the fourth names a
    // folder that is never created. Neither may add a game or stop the others from being read.
    write(root + "/steamapps/libraryfolders.vdf",
          libraryFolders({{root, {10, 2620, 228980}},
                          {second, {2630, 13230}},
                          {temp.path() + "/mnt/games-link/SteamLibrary", {}},
                          {temp.path() + "/mnt/unplugged/SteamLibrary", {10}}}));
    counterStrike(root);
    // StateFlags 1 lacks the installed bit (4), so Call of Duty is expected in neither list
    // although its program is on disk.
    manifest(root, 2620, "Call of Duty", "1", "Call of Duty");
    write(root + "/steamapps/common/Call of Duty/CoDMP.exe", "MZ");
    // An installed app that is no known game: it is expected among the folders but not among the
    // games.
    manifest(root, 228980, "Steamworks Common Redistributables", "4", "Steamworks Shared");
    folder(root + "/steamapps/common/Steamworks Shared");
    // 6 is 4 + 2, so the app counts as installed. The manifest says "Call of Duty 2" while the
    // disk has "call of duty 2", and the expected paths use the spelling on disk.
    manifest(second, 2630, "Call of Duty 2", "6", "Call of Duty 2");
    write(second + "/steamapps/common/call of duty 2/CoD2MP_s.exe", "MZ");
    // 2 has no installed bit, so this game must stay out even though its folder and program are
    // present.
    manifest(second, 13230, "Unreal Tournament 2004", "2", "Unreal Tournament 2004");
    write(second + "/steamapps/common/Unreal Tournament 2004/System/UT2004.exe", "MZ");

    const Finds finds = found();
    EXPECT_EQ(finds.games,
              (QList<FoundGame>{
                  {field::CounterStrike, root + "/steamapps/common/Half-Life/hl_linux", steam,
                   nativeStart("10")},
                  {field::CallOfDuty2v13, second + "/steamapps/common/call of duty 2/CoD2MP_s.exe",
                   steam, nativeStart("2630")},
              }));
    EXPECT_EQ(
        finds.folders,
        (QList<OwnedFolder>{
            {root + "/steamapps/common/Half-Life", steam, nativeStart("10"), false},
            {root + "/steamapps/common/Steamworks Shared", steam, nativeStart("228980"), false},
            {second + "/steamapps/common/call of duty 2", steam, nativeStart("2630"), false},
        }));
}

TEST_F(SteamHome, ReadsTheOldLibraryListOfDebiansSteam) {
    const QString debian = home + "/.steam/debian-installation";
    const QString second = temp.path() + "/media/player/Hry Steam";
    folder(debian);
    link(home + "/.steam/steam", debian);
    // The old format numbers the extra libraries from 1 and does not list the root, so
    // Counter-Strike below is found only if the root counts as a library by itself.
    write(debian + "/steamapps/libraryfolders.vdf", oldLibraryFolders({second}));
    manifest(debian, 10, "Counter-Strike", "4", "Half-Life");
    program(debian + "/steamapps/common/Half-Life/hl.sh");
    folder(debian + "/steamapps/common/Half-Life/cstrike");
    manifest(second, 13240, "Unreal Tournament: Game of the Year Edition", "4",
             "Unreal Tournament");
    write(second + "/steamapps/common/Unreal Tournament/System/UnrealTournament.exe", "MZ");

    // The expected path keeps the link's name instead of the debian-installation folder it points
    // to.
    const QString steamLink = home + "/.steam/steam";
    EXPECT_EQ(found().games,
              (QList<FoundGame>{
                  {field::CounterStrike, steamLink + "/steamapps/common/Half-Life/hl.sh", steam,
                   nativeStart("10")},
                  {field::UnrealTournament,
                   second + "/steamapps/common/Unreal Tournament/System/UnrealTournament.exe",
                   steam, nativeStart("13240")},
              }));
}

TEST_F(SteamHome, EachPackagingStartsThroughItsOwnSteam) {
    const QString flatpak = home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam";
    const QString snap = home + "/snap/steam/common/.local/share/Steam";
    counterStrike(root);
    manifest(flatpak, 2620, "Call of Duty", "4", "Call of Duty");
    write(flatpak + "/steamapps/common/Call of Duty/CoDMP.exe", "MZ");
    // A second way to the same Flatpak root, which must not make its game appear twice.
    link(home + "/.var/app/com.valvesoftware.Steam/data/Steam", flatpak);
    manifest(snap, 13230, "Unreal Tournament 2004", "4", "Unreal Tournament 2004");
    // The Windows program lies beside the native one, and the native one is expected.
    write(snap + "/steamapps/common/Unreal Tournament 2004/System/UT2004.exe", "MZ");
    program(snap + "/steamapps/common/Unreal Tournament 2004/System/ut2004-bin-linux-amd64");

    const Finds finds = found();
    EXPECT_EQ(finds.games,
              (QList<FoundGame>{
                  {field::CounterStrike, root + "/steamapps/common/Half-Life/hl_linux", steam,
                   nativeStart("10")},
                  {field::CallOfDuty, flatpak + "/steamapps/common/Call of Duty/CoDMP.exe",
                   flatpakSteam, flatpakStart("2620")},
                  {field::UnrealTournament2004,
                   snap + "/steamapps/common/Unreal Tournament 2004/System/ut2004-bin-linux-amd64",
                   snapSteam, snapStart("13230")},
              }));
    // One folder for each packaging; the extra Flatpak link adds no fourth.
    EXPECT_EQ(finds.folders.size(), 3);
}

TEST_F(SteamHome, ALibraryListedByTwoSteamsCountsOnceForTheFirst) {
    const QString flatpak = home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam";
    const QString shared = temp.path() + "/games/SteamLibrary";
    write(root + "/steamapps/libraryfolders.vdf", libraryFolders({{root, {}}, {shared, {10}}}));
    // The trailing slash makes the two lists spell the shared library differently, so comparing
    // the raw text would count it twice. The native Steam comes first and its start command is the
    // one expected.
    write(flatpak + "/steamapps/libraryfolders.vdf",
          libraryFolders({{flatpak, {}}, {shared + "/", {10}}}));
    counterStrike(shared);

    const Finds finds = found();
    EXPECT_EQ(finds.games, (QList<FoundGame>{{field::CounterStrike,
                                              shared + "/steamapps/common/Half-Life/hl_linux",
                                              steam, nativeStart("10")}}));
    EXPECT_EQ(finds.folders.size(), 1);
}

// A test's name from its case's words: letters and digits, the rest "_".
template <typename Case> std::string caseName(const testing::TestParamInfo<Case> &info) {
    // GoogleTest accepts only letters, digits and underscores here and needs unique names within a
    // suite, so two cases must differ in more than punctuation. "mode bit" becomes "mode_bit".
    std::string name = info.param.what;
    // The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can
    // be.
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

struct ManifestCase {
    const char *stateFlags;
    const char *installDir;
    const char *expectedFolder; // on disk below steamapps/common; "" when not installed
};

void PrintTo(const ManifestCase &c, std::ostream *out) {
    *out << "StateFlags " << c.stateFlags << ", installdir " << c.installDir;
}

class SteamManifest : public SteamHome, public testing::WithParamInterface<ManifestCase> {};

TEST_P(SteamManifest, CountsOnlyAnInstalledAppInAFolderOfItsOwn) {
    const ManifestCase c = GetParam();
    manifest(root, 10, "Counter-Strike", c.stateFlags, QString::fromUtf8(c.installDir));
    program(root + "/steamapps/common/Half-Life/hl_linux");
    folder(root + "/steamapps/common/Half-Life/cstrike");
    // A neighbour whose name starts the same way: with installdir "Half" in the cases below,
    // neither folder may be taken on a partial match.
    folder(root + "/steamapps/common/Half-Life2");

    const Finds finds = found();
    // Tests the first character, since comparing a const char * with "" would compare pointers.
    if (*c.expectedFolder == '\0') {
        EXPECT_TRUE(finds.games.isEmpty());
        EXPECT_TRUE(finds.folders.isEmpty());
        return;
    }
    const QString folder = root + "/steamapps/common/" + c.expectedFolder;
    EXPECT_EQ(finds.games, (QList<FoundGame>{{field::CounterStrike, folder + "/hl_linux", steam,
                                              nativeStart("10")}}));
    EXPECT_EQ(finds.folders, (QList<OwnedFolder>{{folder, steam, nativeStart("10"), false}}));
}

// The bit of value 4 decides: 1030 is 1024 + 4 + 2 and counts, 1026 is 1024 + 2 and does not. In
// two's complement -4 has that bit set too, yet it is to be refused like an empty or non-numeric
// value. An installdir that is empty or climbs with ".." gives nothing, even when
// "../common/Half-Life" would end at a real folder.
INSTANTIATE_TEST_SUITE_P(
    StateFlagsAndInstallDir, SteamManifest,
    testing::Values(ManifestCase{"4", "Half-Life", "Half-Life"},
                    ManifestCase{"6", "Half-Life", "Half-Life"},    // installed, updating
                    ManifestCase{"1030", "Half-Life", "Half-Life"}, // and files locked
                    ManifestCase{"1", "Half-Life", ""},             // update required
                    ManifestCase{"2", "Half-Life", ""},             // uninstalled
                    ManifestCase{"1026", "Half-Life", ""},          // downloading
                    ManifestCase{"", "Half-Life", ""},              //
                    ManifestCase{"four", "Half-Life", ""},          //
                    ManifestCase{"-4", "Half-Life", ""},            //
                    ManifestCase{"4", "half-life", "Half-Life"},    // case as on disk
                    ManifestCase{"4", "HALF-LIFE", "Half-Life"},    //
                    ManifestCase{"4", "Half", ""},                  //
                    ManifestCase{"4", "", ""},                      //
                    ManifestCase{"4", "..", ""},                    //
                    ManifestCase{"4", "../common/Half-Life", ""}));

struct HalfLifeCase {
    const char *what;
    QStringList programs; // executable
    QStringList files;    // not executable
    // Whether the cstrike folder is made; without it even an executable hl_linux gives no game.
    bool withMod;
    const char *expected; // below the Half-Life folder; "" for no game
};

void PrintTo(const HalfLifeCase &c, std::ostream *out) {
    *out << c.what;
}

class SteamCounterStrike : public SteamHome, public testing::WithParamInterface<HalfLifeCase> {};

// In "mode bit" hl_linux exists without the execute bit, so it is passed over for hl.exe, which
// needs no such bit. In "case" the result keeps HL.EXE as the disk spells it.
TEST_P(SteamCounterStrike, TakesTheFirstExecutableNativeFirst) {
    const HalfLifeCase c = GetParam();
    const QString halfLife = root + "/steamapps/common/Half-Life";
    manifest(root, 10, "Counter-Strike", "4", "Half-Life");
    folder(halfLife);
    for (const QString &name : c.programs)
        program(halfLife + "/" + name);
    for (const QString &name : c.files)
        write(halfLife + "/" + name, "MZ");
    if (c.withMod)
        folder(halfLife + "/cstrike");

    const Finds finds = found();
    const QList<FoundGame> expected =
        *c.expected == '\0' ? QList<FoundGame>{}
                            : QList<FoundGame>{{field::CounterStrike, halfLife + "/" + c.expected,
                                                steam, nativeStart("10")}};
    EXPECT_EQ(finds.games, expected);
    // The folder belongs to Steam in each case, also where no game is found in it.
    EXPECT_EQ(finds.folders, (QList<OwnedFolder>{{halfLife, steam, nativeStart("10"), false}}));
}

INSTANTIATE_TEST_SUITE_P(
    HalfLifeFolder, SteamCounterStrike,
    testing::Values(HalfLifeCase{"all", {"hl_linux", "hl.sh"}, {"hl.exe"}, true, "hl_linux"},
                    HalfLifeCase{"script", {"hl.sh"}, {"hl.exe"}, true, "hl.sh"},
                    HalfLifeCase{"mode bit", {}, {"hl_linux", "hl.exe"}, true, "hl.exe"},
                    HalfLifeCase{"proton", {}, {"cstrike.exe"}, true, "cstrike.exe"},
                    HalfLifeCase{"case", {}, {"HL.EXE"}, true, "HL.EXE"},
                    HalfLifeCase{"no mod", {"hl_linux"}, {"hl.exe"}, false, ""},
                    HalfLifeCase{"nothing", {}, {"readme.txt"}, true, ""}),
    caseName<HalfLifeCase>);

// Ways a file can be hostile; each lays its file out at the path given.
struct Hostile {
    const char *what;
    // Expects a valid file at the path already, as some entries read, cut or extend it. A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*layOut)(const QString &path);
};

void PrintTo(const Hostile &h, std::ostream *out) {
    *out << h.what;
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

const Hostile hostiles[] = {
    {"cut short",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         const QByteArray whole = file.readAll();
         file.close();
         // Both kinds of file end in a line feed, the outer closing brace and a line feed.
         // Dropping three bytes leaves the entries whole but the outer block open, and still
         // nothing may be taken from the file.
         writeBytes(path, whole.left(whole.size() - 3));
     }},
    {"unbalanced braces",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("}\n");
     }},
    {"huge",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         // The entries before this comment line remain intact, so only the tail of 8388608 slashes
         // is there to get the file refused.
         file.write("// " + QByteArray(8 * 1024 * 1024, '/') + "\n");
     }},
    {"binary garbage",
     [](const QString &path) {
         QByteArray garbage;
         // 7919 is odd, so each run of 256 steps gives every byte value once: 0, 239, 222 and so
         // on, 16 runs in all. The garbage is the same in every test run.
         for (int i = 0; i < 4096; ++i)
             garbage += char((i * 7919) % 256);
         writeBytes(path, garbage);
     }},
    {"a directory",
     [](const QString &path) {
         QFile::remove(path);
         ASSERT_TRUE(QDir().mkdir(path));
     }},
    {"a symlink loop",
     [](const QString &path) {
         QFile::remove(path);
         // The old file has to go first, as a link cannot replace an existing name. The link then
         // points to itself and opening it fails.
         ASSERT_TRUE(QFile::link(path, path));
     }},
    {"a pipe nobody writes",
     [](const QString &path) {
         QFile::remove(path);
         // Opening a pipe for reading normally blocks until a writer comes, so a finder that
         // simply opened it would hang the test.
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
     }},
    {"non-UTF-8 bytes",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         QByteArray whole = file.readAll();
         file.close();
         // A manifest has its "appid" key broken, a library list its "path" keys: 0xE9 and 0xE1
         // begin multi-byte sequences that the letters after them do not continue.
         writeBytes(path, whole.replace("\"appid\"", "\"app\xE9id\"")
                              .replace("\"path\"", "\"p\xE1th\"")
                              .replace("\"1\"\t\t\"/", "\"1\"\t\t\"/\xFF"));
     }},
    {"deep nesting",
     [](const QString &path) {
         // The braces balance and the file is only 500000 bytes, so depth is the trial: a parser
         // that recursed once a level could run out of stack.
         writeBytes(path, QByteArray("\"k\"{").repeated(100000) + QByteArray("}").repeated(100000));
     }},
};

class SteamHostileFile : public SteamHome, public testing::WithParamInterface<Hostile> {
protected:
    const QString second = temp.path() + "/mnt/SteamLibrary";

    void SetUp() override {
        // The second library's apps block is empty although a manifest lies there. Its game is
        // still expected, so the manifests count, not this block.
        write(root + "/steamapps/libraryfolders.vdf", libraryFolders({{root, {10}}, {second, {}}}));
        counterStrike(root);
        manifest(second, 2620, "Call of Duty", "4", "Call of Duty");
        write(second + "/steamapps/common/Call of Duty/CoDMP.exe", "MZ");
    }
};

// Only the damaged manifest's game drops out; the other library must still be read to its end.
TEST_P(SteamHostileFile, InAManifestGivesNoGameOfIt) {
    GetParam().layOut(root + "/steamapps/appmanifest_10.acf");
    EXPECT_EQ(found().games, (QList<FoundGame>{{field::CallOfDuty,
                                                second + "/steamapps/common/Call of Duty/CoDMP.exe",
                                                steam, nativeStart("2620")}}));
}

// With the list unusable the second library is unknown, so its Call of Duty is missing from the
// result, while the root needs no list to be found.
TEST_P(SteamHostileFile, InTheLibraryListLeavesTheRootAlone) {
    GetParam().layOut(root + "/steamapps/libraryfolders.vdf");
    EXPECT_EQ(found().games, (QList<FoundGame>{{field::CounterStrike,
                                                root + "/steamapps/common/Half-Life/hl_linux",
                                                steam, nativeStart("10")}}));
}

INSTANTIATE_TEST_SUITE_P(Files, SteamHostileFile, testing::ValuesIn(hostiles), caseName<Hostile>);

TEST_F(SteamHome, LinkedFoldersThatLoopGiveNothing) {
    // The two links point at each other, so neither ever resolves to a folder.
    link(root, home + "/.steam/steam");
    link(home + "/.steam/steam", root);
    const QString library = temp.path() + "/loop/SteamLibrary";
    link(library, library);
    EXPECT_TRUE(found().games.isEmpty());
    // This home was never created, so a missing home must give an empty result too.
    EXPECT_TRUE(findSteamGames({temp.path() + "/nobody", {}, {}}).folders.isEmpty());
}

TEST_F(SteamHome, ALoopInsideAnAppFolderGivesNoGame) {
    manifest(root, 13230, "Unreal Tournament 2004", "4", "Unreal Tournament 2004");
    const QString game = root + "/steamapps/common/Unreal Tournament 2004";
    // The helper makes the link's parent, so the app's folder exists while its System folder
    // cannot be entered. The app is therefore still expected among the folders.
    link(game + "/System", game + "/System");
    const Finds finds = found();
    EXPECT_TRUE(finds.games.isEmpty());
    EXPECT_EQ(finds.folders, (QList<OwnedFolder>{{game, steam, nativeStart("13230"), false}}));
}

} // namespace
} // namespace vorbix::games
