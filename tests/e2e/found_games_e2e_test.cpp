// One road from a found game to its start. In the whole fake home (site/fake_home.cpp,
// every launcher's records as it writes them) with recorders standing in for Steam, Wine,
// the launchers' Wine and Proton builds and the native builds: each install that
// `Vorbix --find-games --json` lists is joined (the field's first row through the real
// `Vorbix --join`, a voice tool as its icon starts it), and the program, arguments, prefix,
// variables and working folder that the recorder saw are what the JSON printed and what
// the owner launcher runs (written out below).

#include "client/joining/game_launcher.h"
#include "common/app_folder.h"
#include "common/games/game_records.h"
#include "site/fake_home.h"
#include "tests/support/recorded_variables.h"
#include "tests/support/recorder_log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

using testing::installRecorder;
using testing::RecorderLog;
using testing::RecorderRecord;

// What a start ran, the home shown as "~" and the stand-ins' folder as "<bin>".
struct Ran {
    // Both the printed plan and the recorder's log are turned into this one shape, so each can be
    // compared with the same expected value. Paths are shortened by shown() first, because the
    // temporary folder has another name on each run.
    QString program;
    QStringList arguments;
    QString folder; // the working folder, without a trailing separator
    // Kept apart from variables because the recorder reports it in a field of its own. Empty when
    // a start sets no prefix, as with Steam and native builds.
    QString winePrefix;
    QMap<QString, QString> variables; // besides WINEPREFIX

    // All five members count. Arguments must agree in order as well, while variables is a map
    // sorted by key, so the order in which they were inserted makes no difference.
    bool operator==(const Ran &) const = default;
};

// Found by GoogleTest when a comparison of two Ran values fails. It has to stay in the same
// namespace as Ran, or the failure shows raw bytes instead of this text.
std::ostream &operator<<(std::ostream &out, const Ran &ran) {
    out << "program " << ran.program.toStdString() << "\narguments";
    // The brackets show where one argument ends and the next begins, since paths such as "Call of
    // Duty/CoDMP.exe" hold blanks themselves.
    for (const QString &argument : ran.arguments)
        out << " [" << argument.toStdString() << "]";
    out << "\nfolder " << ran.folder.toStdString() << "\nprefix " << ran.winePrefix.toStdString()
        << "\nvariables";
    for (auto variable = ran.variables.begin(); variable != ran.variables.end(); ++variable)
        out << " " << variable.key().toStdString() << "=" << variable.value().toStdString();
    return out << "\n";
}

// An install the JSON lists, and what its join must run.
struct Install {
    // Written as shown() gives it, with "~" for the home; the test shortens the listed path before
    // it compares.
    const char *path;
    Ran ran;
};

// Only host names stand here; the ports in the expected arguments come from the program under
// test. CodHost, for example, becomes "cod.tarnhold.example:28963", and UnrealHost serves two
// games, with port 7777 for one and 8778 for the other.
const QString SiteIni = "[Site]\r\nCsHostA=cs1.tarnhold.example\r\nCodHost=cod.tarnhold.example\r\n"
                        "Cod2Host=cod2.tarnhold.example\r\nAvpHost=avp.tarnhold.example\r\n"
                        "UnrealHost=ut.tarnhold.example\r\n";

// The expected start names this folder twice, as the Wine prefix and as STEAM_COMPAT_DATA_PATH.
const QString Heroic = "~/Games/Heroic/Prefixes/default/Unreal Tournament GOTY";

// Every install of the whole home, in the order --find-games --json lists them.
const QList<Install> &wholeHome() {
    // The test matches by position, so a new install must go in exactly where the JSON lists it;
    // one put elsewhere makes the entries after it fail too. The list is built on the first call,
    // which comes from a test body, when Heroic has already been initialised.
    static const QList<Install> installs{
        {"~/.local/share/Steam/steamapps/common/Half-Life/hl_linux",
         {"<bin>/steam",
          {"-applaunch", "10", "-game", "cstrike", "+connect", "cs1.tarnhold.example:27016"},
          "~/.local/share/Steam/steamapps/common/Half-Life",
          "",
          {}}},
        {"~/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe",
         {"<bin>/wine",
          {"~/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe", "+connect",
           "cod.tarnhold.example:28963"},
          "~/.wine/drive_c/Program Files (x86)/Call of Duty",
          "~/.wine",
          {}}},
        {"~/Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe",
         {"<bin>/steam",
          {"-applaunch", "2630", "+connect", "cod2.tarnhold.example:28970"},
          "~/Disks/Games/SteamLibrary/steamapps/common/Call of Duty 2",
          "",
          {}}},
        {"~/.wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe",
         {"<bin>/wine",
          {"~/.wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe", "+gsa_gamespy", "1",
           "-cmdfile", "avp2cmds.txt", "+gsa", "1", "+gsa_ip", "avp.tarnhold.example", "+gsa_port",
           "27888"},
          "~/.wine/drive_c/Hry/Aliens vs. Predator 2",
          "~/.wine",
          {}}},
        {"~/.local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo/Ventrilo.exe",
         {"~/.local/share/bottles/runners/soda-7.0-9/bin/wine64",
          {"~/.local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo/Ventrilo.exe"},
          "~/.local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo",
          "~/.local/share/bottles/bottles/Voice",
          {}}},
        {"~/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64",
         {"~/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64",
          {"ut.tarnhold.example:7777"},
          "~/.local/share/OldUnreal/UnrealTournament/System64",
          "",
          {}}},
        {"~/Games/Heroic/Unreal Tournament GOTY/System/UnrealTournament.exe",
         {"~/.config/heroic/tools/runtimes/umu/umu_run.py",
          {"~/Games/Heroic/Unreal Tournament GOTY/System/UnrealTournament.exe",
           "ut.tarnhold.example:7777"},
          "~/Games/Heroic/Unreal Tournament GOTY/System",
          Heroic,
          {{"GAMEID", "umu-0"},
           {"PROTONPATH", "~/.config/heroic/tools/proton/GE-Proton8-26"},
           {"STEAM_COMPAT_APP_ID", "0"},
           {"STEAM_COMPAT_CLIENT_INSTALL_PATH", "~/.steam/steam"},
           {"STEAM_COMPAT_DATA_PATH", Heroic},
           {"STEAM_COMPAT_INSTALL_PATH", "~/Games/Heroic/Unreal Tournament GOTY"},
           {"STORE", "gog"},
           {"SteamAppId", "0"},
           {"SteamGameId", "heroic-Unreal Tournament GOTY"}}}},
        {"~/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe",
         {"~/.local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine",
          {"~/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe",
           "ut.tarnhold.example:8778"},
          "~/Games/unreal-tournament-2004/drive_c/UT2004/System",
          "~/Games/unreal-tournament-2004",
          {}}},
    };
    return installs;
}

// The programs a join of the whole home may start, each a recorder.
const QStringList &startedPrograms() {
    // Paths relative to the home, for programs that are started by their full path. Steam and the
    // plain wine are not among them, because those are looked up through PATH and get their
    // recorders in bin.
    static const QStringList programs{
        ".local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64",
        ".config/heroic/tools/runtimes/umu/umu_run.py",
        ".local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine",
        ".local/share/bottles/runners/soda-7.0-9/bin/wine64",
    };
    return programs;
}

class FoundGamesRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The member paths were derived from dir before this point, so an invalid one must stop
        // the test before anything is written through them.
        ASSERT_TRUE(dir.isValid());
        // The home has to be laid out first: the loop below then puts recorders in the place of
        // programs in it, and the other order could lay files over the recorders.
        testing::FakeHome(home).layOutEveryLauncher();
        for (const QString &program : startedPrograms()) {
            // Clears whatever the fake home put at this path, so that the recorder can take its
            // place. The result is not checked, as there may be nothing to remove.
            QFile::remove(home + "/" + program);
            installRecorder(home + "/" + program);
        }
        for (const char *program : {"steam", "wine"})
            installRecorder(bin + "/" + program);
        // QFile::copy does not create folders, so the app folder must exist before the program is
        // copied. The copy gives the test an app folder where it can write its own site.ini and
        // data.dat.
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
        QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
        writeFile(app + "/site.ini", SiteIni.toUtf8());
    }

    // Replaces the whole file, so each call must pass the complete content. The folder must exist
    // already. A failed open ends only this helper, and the caller carries on with the failure
    // recorded.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // The environment for the real program in a child process, built from the test's own with
    // everything taken out that could change the outcome.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // What the recorder reports must have been set by the start itself. A value inherited from
        // the shell running the tests would show up as a variable that the plan never printed.
        for (const char *name : testing::RecordedVariables)
            environment.remove(name);
        // Without these the child has no display settings to inherit, and no prefix or XDG folder
        // that leads away from the fake home.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEPREFIX",
                                 "XDG_DATA_HOME", "XDG_CONFIG_HOME", "UMU_ID"})
            environment.remove(name);
        environment.insert("HOME", home);
        // bin comes first, so "steam" and "wine" find the recorders even on a machine that has the
        // real ones in /usr/bin.
        environment.insert("PATH", bin + ":/usr/bin:/bin");
        environment.insert(RecorderLog::EnvironmentVariable, log.path());
        return environment;
    }

    // Runs the copied program to its end and returns its standard output. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failure the caller
    // gets whatever was printed, perhaps nothing.
    QByteArray vorbix(const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(app + "/Vorbix", arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // Replaces every occurrence, not just a leading one, so it also works on the whole text of
    // --find-games. The parameter is a copy because replace() changes the string in place.
    QString shown(QString path) const { return path.replace(bin, "<bin>").replace(home, "~"); }

    Ran fromJson(const QJsonObject &plan) const {
        Ran ran{shown(plan["program"].toString()), {}, {}, {}, {}};
        for (const QJsonValue argument : plan["arguments"].toArray())
            ran.arguments << shown(argument.toString());
        // The plan's folder may end in a separator and the recorder's working folder does not, so
        // one is cut off: "~/.wine/drive_c/Hry/" becomes "~/.wine/drive_c/Hry".
        QString folder = shown(plan["workingFolder"].toString());
        if (folder.endsWith('/'))
            folder.chop(1);
        ran.folder = folder;
        const QJsonObject variables = plan["environment"].toObject();
        for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
            // The JSON lists the prefix among the other variables; it is moved to its own member
            // here to match fromRecord().
            if (variable.key() == "WINEPREFIX")
                ran.winePrefix = shown(variable.value().toString());
            else
                ran.variables.insert(variable.key(), shown(variable.value().toString()));
        }
        return ran;
    }

    Ran fromRecord(const RecorderRecord &record) const {
        // The order follows the members of Ran: program, arguments, folder, prefix, variables. The
        // arguments start empty and are filled below, so that each one is shortened too.
        Ran ran{shown(record.program), {}, shown(record.cwd), shown(record.winePrefix), {}};
        for (const QString &argument : record.args)
            ran.arguments << shown(argument);
        for (auto variable = record.variables.begin(); variable != record.variables.end();
             ++variable)
            ran.variables.insert(variable.key(), shown(variable.value()));
        return ran;
    }

    // Joins path through the field's first row, or as the voice tool's icon starts it.
    RecorderRecord join(const QJsonObject &field, const QString &path, const QByteArray &more) {
        // Removes the record of an earlier join. Otherwise the wait below would be satisfied at
        // once and front() would return the old start.
        QFile::remove(log.path());
        // Writes data.dat anew with only this field's path under [Setting]. What more holds comes
        // after that section, so it must open with a section line of its own, as the "[Wine]" text
        // does.
        writeFile(app + "/data.dat", "[Setting]\r\n" + field["key"].toString().toUtf8() + "=" +
                                         path.toUtf8() + "\r\n" + more);
        // A field that names a join goes through the command line in a child process. One without
        // it, the voice tool, is launched from inside the test program.
        if (field["joins"].isString()) {
            vorbix({"--join", field["joins"].toString()});
        } else {
            // No child environment applies here, so the test program itself is pointed at the app
            // folder, the recorders and the log. The changed PATH lasts beyond this call, but
            // environment() sets its own value for later child processes.
            AppFolder::set(app);
            qputenv("PATH", QFile::encodeName(bin + ":/usr/bin:/bin"));
            log.exportToEnvironment();
            // The fake home is passed in directly, since HOME is not changed for the test program.
            games::GameRecords records(games::Places{home, {}, {}});
            EXPECT_EQ(playersLauncher(records).LaunchExecutable(path, ""), LaunchOutcome::Started);
        }
        const std::vector<RecorderRecord> records = log.waitFor(1);
        // With no record in time, an empty one is returned. It matches no expected start, so the
        // comparison fails instead of front() being called on an empty vector.
        return records.empty() ? RecorderRecord{} : records.front();
    }

    // Must stay the first member: the paths and the log below are initialised from it in order of
    // declaration, and it is destroyed after them, taking the folder with it.
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const QString bin = dir.filePath("bin");
    const QString app = dir.filePath("app");
    RecorderLog log{dir.filePath("records.jsonl")};
};

TEST_F(FoundGamesRoad, EveryInstallJoinsAsPrintedAndAsItsOwnerStartsIt) {
    // Listed once, before any data.dat exists. The joins in the loop rewrite that file, but the
    // plans compared are the ones read here.
    const QJsonArray fields =
        QJsonDocument::fromJson(vorbix({"--find-games", "--json"}))["fields"].toArray();
    // Fields without an install are listed too. Of the nine, two have none, six have one and
    // Unreal Tournament has two, which makes the eight installs of wholeHome().
    ASSERT_EQ(fields.size(), 9);
    // Counts across all fields, because wholeHome() is one flat list.
    qsizetype next = 0;
    for (const QJsonValue fieldValue : fields) {
        const QJsonObject field = fieldValue.toObject();
        for (const QJsonValue installValue : field["installs"].toArray()) {
            const QJsonObject install = installValue.toObject();
            const QString path = install["path"].toString();
            SCOPED_TRACE(shown(path).toStdString());
            // Has to be an ASSERT, as the next line indexes the list with next.
            ASSERT_LT(next, wholeHome().size()) << "an install more than expected";
            const Install &expected = wholeHome()[next++];
            EXPECT_EQ(shown(path), expected.path);
            const QJsonObject plan = install["plan"].toObject();
            EXPECT_EQ(plan["outcome"], "started");
            // The printed plan and the recorded start are held against the same value, so when
            // both pass they also agree with each other.
            EXPECT_EQ(fromJson(plan), expected.ran) << "printed";
            EXPECT_EQ(fromRecord(join(field, path, {})), expected.ran) << "joined";
        }
    }
    // The check in the loop catches a surplus install; this one catches a list that ended early,
    // with next below eight.
    EXPECT_EQ(next, wholeHome().size()) << "installs missing";
}

// data.dat's own Wine starts what no launcher owns, and --find-games says so.
TEST_F(FoundGamesRoad, ThePlayersOwnWineIsPrintedAndRun) {
    // Lies outside both home and bin, so PATH does not lead to it and only the command in data.dat
    // can.
    installRecorder(dir.filePath("opt/wine-staging/bin/wine"));
    const QByteArray wine =
        "[Wine]\r\ncommand=" + dir.filePath("opt/wine-staging/bin/wine").toUtf8() + "\r\n";
    // Needed for the listing; join() writes data.dat again, which is why the same text is handed
    // to it below.
    writeFile(app + "/data.dat", wine);
    const QJsonArray fields =
        QJsonDocument::fromJson(vorbix({"--find-games", "--json"}))["fields"].toArray();
    // Call of Duty is the second field, after Counter-Strike, and its install lies in the plain
    // ~/.wine prefix that belongs to no launcher.
    const QJsonObject callOfDuty = fields[1].toObject();
    const QJsonObject plan = callOfDuty["installs"][0]["plan"].toObject();
    const QString program = dir.filePath("opt/wine-staging/bin/wine");
    EXPECT_EQ(plan["program"], program);
    const RecorderRecord record =
        join(callOfDuty, home + "/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe", wine);
    EXPECT_EQ(record.program, program);
    // The player's command replaces the Wine program only; the prefix is still the one the game
    // was found in.
    EXPECT_EQ(record.winePrefix, home + "/.wine");
}

// One line a field, pasteable into a shell: paths with blanks are quoted.
TEST_F(FoundGamesRoad, TheTextIsTheCommandEachJoinRuns) {
    const QString text = QString::fromUtf8(vorbix({"--find-games"}));
    // Only a field's first install is written out, and others are counted, as in "1 more". The
    // quotes were put round the real absolute paths and shown() shortened them afterwards, so the
    // "~" inside quotes is never given to a shell.
    EXPECT_EQ(
        shown(text).toStdString(),
        "Counter-Strike 1.6 (csloc): ~/.local/share/Steam/steamapps/common/Half-Life/hl_linux "
        "| Steam | (cd ~/.local/share/Steam/steamapps/common/Half-Life/ && <bin>/steam "
        "-applaunch 10 -game cstrike +connect cs1.tarnhold.example:27016)\n"
        "Call of Duty (codloc): '~/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe' "
        "| Wine prefix ~/.wine | (cd '~/.wine/drive_c/Program Files (x86)/Call of Duty/' && "
        "WINEPREFIX=~/.wine <bin>/wine '~/.wine/drive_c/Program Files (x86)/Call of "
        "Duty/CoDMP.exe' +connect cod.tarnhold.example:28963)\n"
        "Call of Duty 2 1.0 (cod210loc): not found\n"
        "Call of Duty 2 1.3 (cod213loc): '~/Disks/Games/SteamLibrary/steamapps/common/Call of "
        "Duty 2/CoD2MP_s.exe' | Steam | (cd '~/Disks/Games/SteamLibrary/steamapps/common/Call "
        "of Duty 2/' && <bin>/steam -applaunch 2630 +connect cod2.tarnhold.example:28970)\n"
        "Aliens vs. Predator 2 (avploc): '~/.wine/drive_c/Hry/Aliens vs. Predator "
        "2/lithtech.exe' | Wine prefix ~/.wine | (cd '~/.wine/drive_c/Hry/Aliens vs. "
        "Predator 2/' && WINEPREFIX=~/.wine <bin>/wine '~/.wine/drive_c/Hry/Aliens vs. "
        "Predator 2/lithtech.exe' +gsa_gamespy 1 -cmdfile avp2cmds.txt +gsa 1 +gsa_ip "
        "avp.tarnhold.example +gsa_port 27888)\n"
        "Ventrilo (vnt): '~/.local/share/bottles/bottles/Voice/drive_c/Program "
        "Files/Ventrilo/Ventrilo.exe' | Bottles: Voice | (cd "
        "'~/.local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo/' && "
        "WINEPREFIX=~/.local/share/bottles/bottles/Voice "
        "~/.local/share/bottles/runners/soda-7.0-9/bin/wine64 "
        "'~/.local/share/bottles/bottles/Voice/drive_c/Program Files/Ventrilo/Ventrilo.exe')\n"
        "TeamSpeak 3 (ts): not found\n"
        "Unreal Tournament (ut): ~/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64 "
        "| OldUnreal | (cd ~/.local/share/OldUnreal/UnrealTournament/System64/ && "
        "~/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64 "
        "ut.tarnhold.example:7777) | 1 more\n"
        "Unreal Tournament 2004 (ut2004): "
        "~/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe | Lutris: Unreal "
        "Tournament 2004 | (cd ~/Games/unreal-tournament-2004/drive_c/UT2004/System/ && "
        "WINEPREFIX=~/Games/unreal-tournament-2004 "
        "~/.local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine "
        "~/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe "
        "ut.tarnhold.example:8778)\n");
}

} // namespace
} // namespace vorbix::e2e
