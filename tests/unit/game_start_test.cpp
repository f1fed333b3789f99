// Found games start the way their owners start them: real processes, with the recorder
// standing in for Steam, Flatpak, Snap, an owner's Wine build and a native game.

#include "common/games/game_plan.h"
#include "common/games/game_records.h"
#include "common/launcher.h"
#include "site/fake_home.h"
#include "tests/support/recorder_log.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

using testing::installRecorder;
using testing::RecorderLog;
using testing::RecorderRecord;

// For files that are looked at but not run: no execute permission is set, which the NotExecutable
// case below depends on. A failed ASSERT leaves this helper and not the calling test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

class GameStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Saved before it is replaced, since TearDown puts this value back.
        savedPath = qgetenv("PATH");
        // Only our own programs: a Steam of this machine must not answer.
        qputenv("PATH", QFile::encodeName(at("bin")));
        log.exportToEnvironment();
    }
    // The environment belongs to the whole test process, so what SetUp changed would otherwise
    // reach the tests that run after this one.
    void TearDown() override {
        qputenv("PATH", savedPath);
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    QString at(const QString &relative) const { return dir.filePath(relative); }

    // The one record of a join of file through start.
    RecorderRecord joined(const Start &start, const QString &file, const QString &parameters) {
        // The launcher asks this function who owns the file and gets the given start whatever the
        // path, so the tests choose the way without laying out any launcher's records. start is
        // captured by reference and outlives the launcher, which is local to this call.
        ProcessLauncher launcher({}, [&](const QString &) { return Owner{{}, start}; });
        // This function returns a record, so it has to use EXPECT and go on; a start that failed
        // then shows up again as an empty record.
        EXPECT_EQ(launcher.LaunchExecutable(file, parameters), LaunchOutcome::Started);
        const std::vector<RecorderRecord> records = log.waitFor(1);
        // With no record written there is no front() to take; the empty record makes the caller's
        // comparisons fail instead.
        return records.empty() ? RecorderRecord{} : records.front();
    }

    // Must stay declared before log: members are initialised in this order, and log takes its path
    // from dir.
    QTemporaryDir dir;
    RecorderLog log{dir.filePath("records.jsonl")};
    QByteArray savedPath;
};

TEST_F(GameStart, SteamGamesStartThroughTheSteamThatOwnsThem) {
    struct Case {
        const char *label;
        const char *command;
        // words is what the owner's start holds and args what the process must receive: the same
        // words followed by the player's parameters, split at spaces.
        QStringList words;
        QStringList args;
    };
    const Case cases[] = {
        {"native Steam",
         "steam",
         {"-applaunch", "10"},
         {"-applaunch", "10", "-game", "cstrike", "+connect", "cs.tarnhold.example:27015"}},
        {"Flatpak Steam",
         "flatpak",
         {"run", "com.valvesoftware.Steam", "-applaunch", "10"},
         {"run", "com.valvesoftware.Steam", "-applaunch", "10", "-game", "cstrike", "+connect",
          "cs.tarnhold.example:27015"}},
        {"Snap Steam",
         "snap",
         {"run", "steam", "-applaunch", "10"},
         {"run", "steam", "-applaunch", "10", "-game", "cstrike", "+connect",
          "cs.tarnhold.example:27015"}},
    };
    // The game's own file is never started: it need not even be executable.
    const QString game = at("Steam/steamapps/common/Half-Life/hl_linux");
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    writeFile(game, "\x7f"
                    "ELF");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        installRecorder(at("bin/") + c.command);
        // The command is a bare name, so it has to be found through PATH; the record then shows
        // the full path in our own bin folder.
        const RecorderRecord record = joined({Start::Way::Steam, c.command, c.words, {}, {}}, game,
                                             "-game cstrike +connect cs.tarnhold.example:27015");
        EXPECT_EQ(record.program, at("bin/") + c.command);
        // The whole list is compared, so the game's file slipping in among the arguments would
        // fail here.
        EXPECT_EQ(record.args, c.args);
        EXPECT_TRUE(record.winePrefix.isEmpty());
        // The next row must find its own command alone in bin. The log goes too, or waitFor(1)
        // could be satisfied by this row's record.
        QFile::remove(at("bin/") + c.command);
        QFile::remove(log.path());
    }
}

// The whole way of a join: the owner of the path is asked of the launchers' records in
// the player's home, and Steam starts what it owns.
TEST_F(GameStart, AJoinedFileThatSteamOwnsStartsThroughSteam) {
    const QString home = at("home");
    testing::FakeHome(home).layOutSteam();
    installRecorder(at("bin/steam"));
    GameRecords gameRecords(Places{home, {}, {}});
    // The same kind of function as in joined(), but answered from the records laid out in home.
    // gameRecords is captured by reference and so must be declared before the launcher.
    ProcessLauncher launcher({}, [&](const QString &file) { return gameRecords.ownerOf(file); });

    ASSERT_EQ(launcher.LaunchExecutable(
                  home + "/Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe",
                  "+connect cod2.tarnhold.example:28970 +password heslo"),
              LaunchOutcome::Started);
    const std::vector<RecorderRecord> records = log.waitFor(1);
    // An ASSERT, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, at("bin/steam"));
    EXPECT_EQ(records[0].args, QStringList({"-applaunch", "2630", "+connect",
                                            "cod2.tarnhold.example:28970", "+password", "heslo"}));

    // Steam's record says Unreal Tournament still needs an update: Steam owns nothing
    // there, and the file starts as any Windows program would.
    EXPECT_FALSE(gameRecords.ownerOf(home + "/.local/share/Steam/steamapps/common/Unreal "
                                            "Tournament/System/UnrealTournament.exe"));
}

TEST_F(GameStart, WithoutSteamTheJoinSaysSo) {
    const QString game = at("Steam/steamapps/common/Call of Duty 2/CoD2MP_s.exe");
    writeFile(game, "MZ");
    // Only a plan is made and no process starts. SetUp left PATH with our bin folder, where this
    // test installs nothing, so "steam" cannot be found. The parameters come already split here,
    // and the last argument is the player's own Wine, none in this case.
    const LaunchPlan plan =
        planOwnedStart({Start::Way::Steam, "steam", {"-applaunch", "2630"}, {}, {}}, game,
                       {"+connect", "h:1"}, {});
    EXPECT_EQ(plan.outcome, LaunchOutcome::SteamMissing);
    // The sentence shown to the player is compared word for word, so rewording it means changing
    // it here as well.
    EXPECT_EQ(launchReason(plan.outcome).english,
              "The game is in a Steam library, and Steam was not found. Install Steam or choose "
              "the path again.");
}

// An owner's Wine build and prefix, and Proton's "run" before the game's file.
TEST_F(GameStart, WineGamesStartWithTheirOwnersWineAndPrefix) {
    const QString wine = at("lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine");
    // The recorder stands outside PATH, so it can be reached just by the full path that the
    // owner's start gives.
    installRecorder(wine);
    const QString prefix = at("Games/ut2004");
    const QString game = prefix + "/drive_c/UT2004/System/UT2004.exe";
    writeFile(game, "MZ");

    RecorderRecord record =
        joined({Start::Way::Wine, wine, {}, prefix, {}}, game, "ut.tarnhold.example:8778");
    EXPECT_EQ(record.program, wine);
    EXPECT_EQ(record.args, QStringList({game, "ut.tarnhold.example:8778"}));
    // The working folder is the one that holds the game's file, not the prefix and not the folder
    // of Wine.
    EXPECT_EQ(record.cwd, prefix + "/drive_c/UT2004/System");
    EXPECT_EQ(record.winePrefix, prefix);

    // Without this the second waitFor(1) could return at once with the first start's record.
    QFile::remove(log.path());
    // The owner's words go before the file and the player's parameters after it; "a:1 b" arrives
    // as two arguments.
    record = joined({Start::Way::Wine, wine, {"run"}, prefix + "/pfx", {}}, game, "a:1 b");
    EXPECT_EQ(record.args, QStringList({"run", game, "a:1", "b"}));
    EXPECT_EQ(record.winePrefix, prefix + "/pfx");
}

// An owner that names no Wine build of its own: the player's choice from data.dat.
TEST_F(GameStart, AWineGameWithoutABuildOfItsOwnTakesThePlayersWine) {
    installRecorder(at("opt/wine-staging/bin/wine"));
    const QString game = at("Bottles/Games/drive_c/AvP2/lithtech.exe");
    writeFile(game, "MZ");
    // The start's program is empty, so the Wine passed as the last argument takes its place, while
    // prefix and variables still come from the owner. The plan is compared and not run.
    const LaunchPlan plan = planOwnedStart({Start::Way::Wine,
                                            {},
                                            {},
                                            at("Bottles/Games"),
                                            {{"STEAM_COMPAT_DATA_PATH", at("Bottles")}}},
                                           game, {"+gsa", "1"}, at("opt/wine-staging/bin/wine"));
    ASSERT_EQ(plan.outcome, LaunchOutcome::Started);
    EXPECT_EQ(plan.program, at("opt/wine-staging/bin/wine"));
    EXPECT_EQ(plan.arguments, QStringList({game, "+gsa", "1"}));
    EXPECT_EQ(plan.winePrefix, at("Bottles/Games"));
    const QList<QPair<QString, QString>> environment{{"STEAM_COMPAT_DATA_PATH", at("Bottles")}};
    EXPECT_EQ(plan.environment, environment);
    // Set although the owner named no Wine program: the way decides this.
    EXPECT_TRUE(plan.throughWine);

    // A Wine program that is named but does not exist, with no Wine of the player's either, gives
    // WineMissing; the Proton way further down answers OwnersWineMissing to the same loss.
    EXPECT_EQ(
        planOwnedStart({Start::Way::Wine, at("gone/bin/wine"), {}, {}, {}}, game, {}, {}).outcome,
        LaunchOutcome::WineMissing);
}

// With the variables its owner sets (a Lutris game's own, here).
TEST_F(GameStart, NativeBuildsStartDirectlyInTheirOwnFolder) {
    const QString game = at("OldUnreal/UT2004/System/UT2004");
    installRecorder(game);
    // The start names no program: the file itself is run, so it appears as the record's program
    // and not among its arguments.
    const RecorderRecord record =
        joined({Start::Way::Native, {}, {}, {}, {{"SDL_VIDEODRIVER", "x11"}}}, game,
               "ut.tarnhold.example:8778");
    EXPECT_EQ(record.program, game);
    EXPECT_EQ(record.args, QStringList({"ut.tarnhold.example:8778"}));
    EXPECT_EQ(record.cwd, at("OldUnreal/UT2004/System"));
    // The whole map is compared, so an extra variable in the record would fail as well as a
    // missing one.
    EXPECT_EQ(record.variables, (QMap<QString, QString>{{"SDL_VIDEODRIVER", "x11"}}));

    writeFile(at("OldUnreal/UT/System64/ut-bin-amd64"), "not executable");
    // The file exists but lacks the execute permission, and the plan already refuses it, before
    // any process is tried.
    EXPECT_EQ(planOwnedStart({}, at("OldUnreal/UT/System64/ut-bin-amd64"), {}, {}).outcome,
              LaunchOutcome::NotExecutable);
}

// Proton's own script, "run" before the game's file, and Steam's two variables; umu-run
// with the Proton build in PROTONPATH. Both bring their own 32-bit Wine.
TEST_F(GameStart, ProtonAndUmuGamesStartWithTheirOwnersBuildAndVariables) {
    const QString prefix = at("Prefixes/ut");
    const QString game = at("Games/UT/System/UnrealTournament.exe");
    writeFile(game, "MZ");
    const QString proton = at("tools/proton/GE-Proton8-26/proton");
    installRecorder(proton);
    // The prefix for Wine is the pfx folder inside the one named by STEAM_COMPAT_DATA_PATH, so the
    // two values differ on purpose and must each arrive unchanged.
    RecorderRecord record = joined({Start::Way::Proton,
                                    proton,
                                    {"run"},
                                    prefix + "/pfx",
                                    {{"STEAM_COMPAT_DATA_PATH", prefix},
                                     {"STEAM_COMPAT_CLIENT_INSTALL_PATH", at(".steam/steam")}}},
                                   game, "ut.tarnhold.example:7777");
    EXPECT_EQ(record.program, proton);
    EXPECT_EQ(record.args, QStringList({"run", game, "ut.tarnhold.example:7777"}));
    EXPECT_EQ(record.cwd, at("Games/UT/System"));
    EXPECT_EQ(record.winePrefix, prefix + "/pfx");
    // A QMap is ordered by key, so the order in which the start lists its variables does not
    // matter to this comparison.
    const QMap<QString, QString> steamVariables{
        {"STEAM_COMPAT_DATA_PATH", prefix},
        {"STEAM_COMPAT_CLIENT_INSTALL_PATH", at(".steam/steam")}};
    EXPECT_EQ(record.variables, steamVariables);

    QFile::remove(log.path());
    const QString umu = at("lutris/runtime/umu/umu-run");
    installRecorder(umu);
    // Unlike Proton's script, umu-run gets no "run" before the file, and its prefix is the folder
    // itself without pfx. The Proton build travels as a variable and not as the program.
    record = joined(
        {Start::Way::Umu,
         umu,
         {},
         prefix,
         {{"GAMEID", "umu-default"}, {"PROTONPATH", at("lutris/runners/proton/GE-Proton9-20")}}},
        game, "ut.tarnhold.example:7777");
    EXPECT_EQ(record.program, umu);
    EXPECT_EQ(record.args, QStringList({game, "ut.tarnhold.example:7777"}));
    EXPECT_EQ(record.winePrefix, prefix);
    const QMap<QString, QString> umuVariables{
        {"GAMEID", "umu-default"}, {"PROTONPATH", at("lutris/runners/proton/GE-Proton9-20")}};
    EXPECT_EQ(record.variables, umuVariables);
}

// An owner whose way cannot be taken here says so, naming what is missing, and never falls
// back to another Wine.
TEST_F(GameStart, AnOwnersMissingBuildIsToldNotReplaced) {
    const QString game = at("Games/UT/System/UnrealTournament.exe");
    writeFile(game, "MZ");
    // The sixth value of a start is its missing text. The plan hands it on word for word, which
    // lets the player read what to install.
    const LaunchPlan unavailable = planOwnedStart(
        {Start::Way::Unavailable, {}, {}, {}, {}, "Lutris's default: GE-Proton through umu-run"},
        game, {}, {});
    EXPECT_EQ(unavailable.outcome, LaunchOutcome::OwnersWineMissing);
    EXPECT_EQ(unavailable.missing, "Lutris's default: GE-Proton through umu-run");
    EXPECT_TRUE(unavailable.program.isEmpty());
    // Here the start carries no missing text of its own, so the plan names the program's path that
    // does not exist.
    const LaunchPlan gone = planOwnedStart(
        {Start::Way::Proton, at("gone/proton"), {"run"}, at("p/pfx"), {}}, game, {}, {});
    EXPECT_EQ(gone.outcome, LaunchOutcome::OwnersWineMissing);
    EXPECT_EQ(gone.missing, at("gone/proton"));
}

// The plan as one line a shell takes as it is: what needs quoting is quoted.
TEST(ShellCommand, APlanAsAShellLine) {
    struct Case {
        LaunchPlan plan;
        const char *line;
    };
    // Fills in just the fields that the rows set; prefix and environment may be left out, and the
    // outcome keeps its default.
    const auto plan = [](QString program, QStringList arguments, QString folder,
                         QString prefix = {}, QList<QPair<QString, QString>> environment = {}) {
        LaunchPlan made;
        made.program = std::move(program);
        made.arguments = std::move(arguments);
        made.workingFolder = std::move(folder);
        made.winePrefix = std::move(prefix);
        made.environment = std::move(environment);
        return made;
    };
    // A folder puts the command in parentheses after a cd, so the caller's shell stays where it
    // is; the last row has no folder and gets neither. WINEPREFIX comes before the other
    // variables, and of a variable only the value is quoted. In that last row it's becomes
    // 'it'\''s': the quote is closed, an escaped one added and the quote opened again. $HOME is
    // quoted so that the shell does not expand it, and the empty argument is kept as ''.
    const Case cases[] = {
        {plan("/usr/bin/steam", {"-applaunch", "10", "-game", "cstrike", "+connect", "h:27015"},
              "/s/Half-Life/"),
         "(cd /s/Half-Life/ && /usr/bin/steam -applaunch 10 -game cstrike +connect h:27015)"},
        {plan("/usr/bin/wine",
              {"/h/.wine/drive_c/Program Files (x86)/CoD/CoDMP.exe", "+connect", "h:1"},
              "/h/.wine/drive_c/Program Files (x86)/CoD/", "/h/.wine"),
         "(cd '/h/.wine/drive_c/Program Files (x86)/CoD/' && WINEPREFIX=/h/.wine /usr/bin/wine "
         "'/h/.wine/drive_c/Program Files (x86)/CoD/CoDMP.exe' +connect h:1)"},
        {plan("/h/proton", {"run", "/g/UT/System/UnrealTournament.exe", "ut:7777"}, "/g/UT/System/",
              "/p/Unreal Tournament/pfx", {{"STEAM_COMPAT_DATA_PATH", "/p/Unreal Tournament"}}),
         "(cd /g/UT/System/ && WINEPREFIX='/p/Unreal Tournament/pfx' "
         "STEAM_COMPAT_DATA_PATH='/p/Unreal Tournament' /h/proton run "
         "/g/UT/System/UnrealTournament.exe ut:7777)"},
        {plan("/g/ut2004", {"+password", "it's", "$HOME", "a;b", ""}, ""),
         "/g/ut2004 +password 'it'\\''s' '$HOME' 'a;b' ''"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shellCommand(c.plan), c.line);
}

} // namespace
} // namespace vorbix::games
