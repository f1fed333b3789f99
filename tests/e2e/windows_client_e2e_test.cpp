// Vorbix.exe of the Windows build under Wine on Xvfb, against a loopback site: the start-up
// window gives way to the main window, the counters, version.inf and the status page are
// asked for, a click on a join button starts a recording 64-bit .exe with the row's words
// in its folder, and a second Vorbix.exe hands over to the first and ends. Then the games
// of a Windows player, from the keys their installers wrote (`wine reg add`, HKLM and HKCU,
// both views) and a Steam library laid out as Steam on Windows writes it: what
// `--find-games --json` prints, a Steam join through a recording steam.exe, and the first
// run's settings window, which fills only the fields still at "cesta".

#include "tests/e2e/e2e_support.h"
#include "tests/support/recorder_log.h"
#include "tests/support/test_http_server.h"
#include "tests/unit/steam_files.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace vorbix::e2e {
namespace {

const QString StartupTitle = QStringLiteral("Vorbix: Inicializace / initialization ");
// Image38 of "CoD2 1.3 No fog", left of its "JOINING..." panel: the news window, which has
// no window manager to place it here, lies over the first rows.
constexpr QPoint JoinNoFog{184 + 3, 402 + 10};
// Without a window manager Wine draws the window's frame and caption itself, inside the
// window that X knows: the client area starts this far in.
constexpr QPoint WineFrame{4, 22};

// One Wine prefix for the whole test program.
struct Prefix {
    static QString path() {
        static TestWinePrefix prefix(QStringLiteral("prefix"));
        return prefix.path();
    }
};

class WindowsClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (windowsAppDir().isEmpty())
            GTEST_SKIP() << "VORBIX_WINDOWS_APP_DIR names no Windows build";
        ASSERT_TRUE(dir.isValid());
        copyFolder(windowsAppDir(), app);
        ASSERT_TRUE(QFileInfo(app + "/Vorbix.exe").isFile());
        site.serveBytes("/serverstatus/statistic/pocet.inc", "4711");
        site.serveBytes("/serverstatus/statistic/online/online.inc", "3");
        site.serveBytes("/serverstatus/update/version.inf", CurrentVersionInf);
        site.serveBytes("/serverstatus/index.php", "<html><body>status</body></html>", "text/html");
        const QByteArray base = site.baseUrl().toUtf8();
        writeFile(app + "/site.ini", "[Site]\r\nSiteBase=" + base + "\r\nSiteBaseBare=" + base +
                                         "\r\nForumBase=" + base + "/forum\r\nAuthorPageUrl=" +
                                         base + "/author/\r\nCod2Host=cod2.e2e.test\r\n");
        // The game in a folder with blanks, as a Windows player's path would be.
        QDir().mkpath(games);
        ASSERT_TRUE(QFile::copy(VORBIX_WINDOWS_RECORDER, games + "/CoD2MP_s.exe"));
        writeFile(app + "/data.dat",
                  "[Setting]\r\nfirst=false\r\ncod213loc=Z:" +
                      QString(games + "/CoD2MP_s.exe").replace('/', '\\').toUtf8() +
                      "\r\n[Sounds]\r\nenabled=0\r\n");
    }

    void TearDown() override {
        stopProcess(client);
        QProcess::execute("env", {"WINEPREFIX=" + Prefix::path(), "wineserver", "-k"});
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEPREFIX", Prefix::path());
        environment.insert(testing::RecorderLog::EnvironmentVariable, log.path());
        return environment;
    }

    void start(QProcess &process, const QStringList &arguments = {}) const {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("wine", QStringList{app + "/Vorbix.exe"} + arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir dir;
    const QString app = dir.filePath("app");
    const QString games = dir.filePath("Hry/Call of Duty 2");
    testing::RecorderLog log{dir.filePath("records.jsonl")};
    test::TestHttpServer site;
    QProcess client;
};

// A file of this machine as a Windows program names it: through Wine's drive Z:.
QString onZ(const QString &path) {
    return "Z:" + QString(path).replace('/', '\\');
}

TEST_F(WindowsClient, StartsJoinsAndHandsOver) {
    start(client);
    QString main;
    ASSERT_TRUE(waitFor(
        [&] {
            main = visibleWindow(MainTitle);
            return !main.isEmpty() && visibleWindow(StartupTitle).isEmpty();
        },
        180000))
        << "the main window did not come after the start-up window";
    screenshot("windows-main-window");
    EXPECT_TRUE(waitFor([&] {
        return site.hits("/serverstatus/statistic/pocet.inc") >= 1 &&
               site.hits("/serverstatus/statistic/online/online.inc") >= 1 &&
               site.hits("/serverstatus/update/version.inf") >= 1 &&
               site.hits("/serverstatus/index.php") >= 1;
    })) << "counters "
        << site.hits("/serverstatus/statistic/pocet.inc") << ", version.inf "
        << site.hits("/serverstatus/update/version.inf") << ", status page "
        << site.hits("/serverstatus/index.php");

    clickAt(main, JoinNoFog + WineFrame);
    const std::vector<testing::RecorderRecord> joined = log.waitFor(1, 20000);
    screenshot("windows-after-join");
    ASSERT_EQ(joined.size(), 1u) << "the join started nothing";
    EXPECT_EQ(joined[0].args, QStringList({"+connect", "cod2.e2e.test:28970"}));
    EXPECT_EQ(joined[0].cwd, "Z:" + QString(games).replace('/', '\\'));

    // A second start hands over to the first and ends; the first stays.
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second Vorbix.exe did not end";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(client.state(), QProcess::Running);
}

// An install found, as --find-games --json prints it: its path relative to the test's folder
// (as Windows writes it, from Z:), its origin, and what its join runs.
struct Found {
    QString path;
    QString origin;
    QString way;
    QString program; // relative to the test's folder, as the plan gives it
    QStringList arguments;
    QString folder; // the working folder, relative, with its trailing separator

    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Found &found) {
    out << found.path.toStdString() << " [" << found.origin.toStdString() << ", "
        << found.way.toStdString() << "] " << found.program.toStdString();
    for (const QString &argument : found.arguments)
        out << " [" << argument.toStdString() << "]";
    return out << " in " << found.folder.toStdString();
}

// The community's hosts as this test's site.ini names them.
const QByteArray Hosts = "CsHostA=cs.e2e.test\r\nCodHost=cod.e2e.test\r\nAvpHost=avp.e2e.test\r\n"
                         "UnrealHost=ut.e2e.test\r\n";

// A Windows player's games, each where its installer or Steam put it, below win/ of the
// test's folder, and the records that name them. Wine's own registry holds the keys; each
// test writes them anew (reg add /f), naming its own folder.
class WindowsGames : public WindowsClient {
protected:
    void SetUp() override {
        WindowsClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeFile(app + "/site.ini", readFile(app + "/site.ini") + Hosts);
        layOutInstalls();
        layOutSteam();
    }

    QString win(const QString &relative) const { return onZ(dir.filePath("win/" + relative)); }

    void install(const QString &relative, const QString &program = VORBIX_WINDOWS_RECORDER) {
        QDir().mkpath(QFileInfo(dir.filePath("win/" + relative)).path());
        ASSERT_TRUE(QFile::copy(program, dir.filePath("win/" + relative)))
            << relative.toStdString();
    }

    // reg add <key> [/v <name> | /ve] /d <data> /f /reg:<view>, through Wine's own reg.
    void addKey(const QString &key, const QString &name, const QString &data, const char *view) {
        QStringList words{"reg", "add", key};
        words << (name.isEmpty() ? QStringList{"/ve"} : QStringList{"/v", name});
        words << "/d" << data << "/f" << QStringLiteral("/reg:%1").arg(view);
        QProcess reg;
        reg.setProcessEnvironment(environment());
        reg.start("wine", words);
        ASSERT_TRUE(reg.waitForFinished(60000));
        ASSERT_EQ(reg.exitCode(), 0) << words.join(' ').toStdString();
    }

    // As each installer writes its keys: the old games' 32-bit installers and GOG's in the
    // 32-bit view of HKLM (WOW6432Node), a 64-bit one in the 64-bit view, the per-user
    // installs (TeamSpeak's "for me only", an AvP2 and a UT installed without administrator
    // rights) in HKCU.
    void layOutInstalls() {
        const QString software = "HKLM\\Software\\";
        const QString user = "HKCU\\Software\\";
        const QString uninstall = "Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
        install("Program Files/Call of Duty/CoDMP.exe");
        addKey(software + "Activision\\Call of Duty", "InstallPath",
               win("Program Files/Call of Duty"), "64");
        // The same install in the other view counts once.
        addKey(software + "Activision\\Call of Duty", "InstallPath",
               win("Program Files/Call of Duty"), "32");
        install("Hry/Call of Duty 2/CoD2MP_s.exe", VORBIX_PROGRAMS_DIR "/version10.exe");
        addKey(software + "Activision\\Call of Duty 2", "InstallPath",
               win("Hry/Call of Duty 2") + "\\", "32");
        install("Hry/AVP2/lithtech.exe");
        addKey(user + "Monolith Productions\\Aliens vs. Predator 2\\1.0", "InstallDir",
               win("Hry/AVP2"), "64");
        install("Unreal/System/UnrealTournament.exe");
        addKey(user + "Unreal Technology\\Installed Apps\\UnrealTournament", "Folder",
               win("Unreal"), "32");
        install("GOG Games/UT2004/System/UT2004.exe");
        const QString gog = software + "GOG.com\\Games\\1207658691";
        addKey(gog, "path", win("GOG Games/UT2004"), "32");
        addKey(gog, "exe", win("GOG Games/UT2004/System/UT2004.exe"), "32");
        addKey(gog, "gameName", "Unreal Tournament 2004 Editor's Choice Edition", "32");
        install("Program Files (x86)/Ventrilo/Ventrilo.exe");
        addKey(software + uninstall + "Ventrilo", "InstallLocation",
               win("Program Files (x86)/Ventrilo"), "32");
        install("AppData/Local/TeamSpeak 3 Client/ts3client_win64.exe");
        addKey(user + "TeamSpeak 3 Client", {}, win("AppData/Local/TeamSpeak 3 Client"), "64");
        addKey(user + uninstall + "TeamSpeak 3 Client", "InstallLocation",
               win("AppData/Local/TeamSpeak 3 Client"), "64");
    }

    // Steam in Program Files (x86) with a second library: SteamPath and SteamExe as Steam
    // writes them (lower case, forward slashes), the libraries' paths with escaped backslashes.
    void layOutSteam() {
        using namespace games::steamfiles;
        const QString root = "Program Files (x86)/Steam";
        install(root + "/steam.exe");
        install(root + "/steamapps/common/Half-Life/hl.exe");
        QDir().mkpath(dir.filePath("win/" + root + "/steamapps/common/Half-Life/cstrike"));
        install("SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe");
        const auto escaped = [](QString path) {
            return path.replace("\\", "\\\\");
        };
        writeFile(
            dir.filePath("win/" + root + "/steamapps/libraryfolders.vdf"),
            libraryFolders({{escaped(win(root)), {10}}, {escaped(win("SteamLibrary")), {2630}}}));
        const QByteArray launcher = escaped(win(root + "/steam.exe")).toUtf8();
        writeFile(dir.filePath("win/" + root + "/steamapps/appmanifest_10.acf"),
                  appManifest(10, "Counter-Strike", "4", "Half-Life", launcher));
        writeFile(dir.filePath("win/SteamLibrary/steamapps/appmanifest_2630.acf"),
                  appManifest(2630, "Call of Duty 2", "4", "Call of Duty 2", launcher));
        const QString steamPath = QString(win(root)).replace('\\', '/').toLower();
        addKey("HKCU\\Software\\Valve\\Steam", "SteamPath", steamPath, "64");
        addKey("HKCU\\Software\\Valve\\Steam", "SteamExe", steamPath + "/steam.exe", "64");
    }

    QByteArray vorbix(const QStringList &arguments) const {
        QProcess process;
        start(process, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        return process.readAllStandardOutput();
    }

    // A path of the plan or the JSON relative to the test's folder, in either form.
    QString relative(const QString &path) const {
        for (const QString &base : {onZ(dir.filePath("win")) + "\\", "Z:" + dir.filePath("win/")})
            if (path.startsWith(base, Qt::CaseInsensitive))
                return path.mid(base.size());
        return path;
    }

    Found found(const QJsonObject &install) const {
        const QJsonObject plan = install["plan"].toObject();
        Found found{relative(install["path"].toString()),
                    install["origin"].toString(),
                    install["way"].toString(),
                    relative(plan["program"].toString()),
                    {},
                    relative(plan["workingFolder"].toString())};
        for (const QJsonValue argument : plan["arguments"].toArray())
            found.arguments << relative(argument.toString());
        EXPECT_EQ(plan["outcome"], "started") << found;
        return found;
    }
};

TEST_F(WindowsGames, FindsWhatTheInstallersAndSteamRecordedAndJoinsThroughSteam) {
    const QJsonArray fields =
        QJsonDocument::fromJson(vorbix({"--find-games", "--json"}))["fields"].toArray();
    ASSERT_EQ(fields.size(), 9);
    const QString registry = "Windows registry";
    const QMap<QString, QList<Found>> expected{
        {"csloc",
         {{"Program Files (x86)\\Steam\\steamapps\\common\\Half-Life\\hl.exe",
           "Steam",
           "steam",
           "Program Files (x86)/Steam/steam.exe",
           {"-applaunch", "10", "-game", "cstrike", "+connect", "cs.e2e.test:27016"},
           "Program Files (x86)/Steam/steamapps/common/Half-Life/"}}},
        {"codloc",
         {{"Program Files\\Call of Duty\\CoDMP.exe",
           registry,
           "native",
           "Program Files/Call of Duty/CoDMP.exe",
           {"+connect", "cod.e2e.test:28963"},
           "Program Files/Call of Duty/"}}},
        {"cod210loc",
         {{"Hry\\Call of Duty 2\\CoD2MP_s.exe",
           registry,
           "native",
           "Hry/Call of Duty 2/CoD2MP_s.exe",
           {"+connect", "cod2.e2e.test:28971"},
           "Hry/Call of Duty 2/"}}},
        {"cod213loc",
         {{"SteamLibrary\\steamapps\\common\\Call of Duty 2\\CoD2MP_s.exe",
           "Steam",
           "steam",
           "Program Files (x86)/Steam/steam.exe",
           {"-applaunch", "2630", "+connect", "cod2.e2e.test:28970"},
           "SteamLibrary/steamapps/common/Call of Duty 2/"}}},
        {"avploc",
         {{"Hry\\AVP2\\lithtech.exe",
           registry,
           "native",
           "Hry/AVP2/lithtech.exe",
           {"+gsa_gamespy", "1", "-cmdfile", "avp2cmds.txt", "+gsa", "1", "+gsa_ip", "avp.e2e.test",
            "+gsa_port", "27888"},
           "Hry/AVP2/"}}},
        {"vnt",
         {{"Program Files (x86)\\Ventrilo\\Ventrilo.exe",
           registry,
           "native",
           "Program Files (x86)/Ventrilo/Ventrilo.exe",
           {},
           "Program Files (x86)/Ventrilo/"}}},
        {"ts",
         {{"AppData\\Local\\TeamSpeak 3 Client\\ts3client_win64.exe",
           registry,
           "native",
           "AppData/Local/TeamSpeak 3 Client/ts3client_win64.exe",
           {},
           "AppData/Local/TeamSpeak 3 Client/"}}},
        {"ut",
         {{"Unreal\\System\\UnrealTournament.exe",
           registry,
           "native",
           "Unreal/System/UnrealTournament.exe",
           {"ut.e2e.test:7777"},
           "Unreal/System/"}}},
        {"ut2004",
         {{"GOG Games\\UT2004\\System\\UT2004.exe",
           registry,
           "native",
           "GOG Games/UT2004/System/UT2004.exe",
           {"ut.e2e.test:8778"},
           "GOG Games/UT2004/System/"}}},
    };
    QString steamRow;
    for (const QJsonValue value : fields) {
        const QJsonObject field = value.toObject();
        const QString key = field["key"].toString();
        SCOPED_TRACE(key.toStdString());
        QList<Found> installs;
        for (const QJsonValue install : field["installs"].toArray())
            installs << found(install.toObject());
        EXPECT_EQ(installs, expected.value(key));
        if (key == "cod213loc")
            steamRow = field["joins"].toString();
    }

    // The player's choice in Steam's folder joins through Steam, as the plan said, whatever
    // the letter case the player wrote it in.
    writeFile(app + "/data.dat",
              "[Setting]\r\nfirst=false\r\ncod213loc=" +
                  win("steamlibrary/STEAMAPPS/common/call of duty 2/cod2mp_s.exe").toUtf8() +
                  "\r\n[Sounds]\r\nenabled=0\r\n");
    ASSERT_FALSE(steamRow.isEmpty());
    QProcess join;
    start(join, {"--join", steamRow});
    ASSERT_TRUE(join.waitForFinished(60000));
    EXPECT_EQ(join.exitCode(), 0) << join.readAllStandardError().toStdString();
    const std::vector<testing::RecorderRecord> joined = log.waitFor(1, 20000);
    ASSERT_EQ(joined.size(), 1u) << "the join started nothing";
    EXPECT_EQ(relative(joined[0].program).toStdString(), "Program Files (x86)\\Steam\\steam.exe");
    EXPECT_EQ(joined[0].args,
              QStringList({"-applaunch", "2630", "+connect", "cod2.e2e.test:28970"}))
        << joined[0].args.join(" | ").toStdString();
    EXPECT_EQ(relative(joined[0].cwd).toStdString(),
              "SteamLibrary\\steamapps\\common\\Call of Duty 2");
}

// The first run's settings window fills every field still at "cesta" with the first install
// found for it; the path the player chose is kept although the registry names another.
TEST_F(WindowsGames, TheFirstRunFillsOnlyTheFieldsAtCesta) {
    install("Moje hry/CoD/CoDMP.exe");
    const QByteArray chosen = win("Moje hry/CoD/CoDMP.exe").toUtf8();
    writeFile(app + "/data.dat", "[Setting]\r\ncsloc=cesta\r\ncodloc=" + chosen +
                                     "\r\ncod210loc=cesta\r\ncod213loc=cesta\r\navploc=cesta\r\n"
                                     "vnt=cesta\r\nts=cesta\r\nut=cesta\r\nut2004=cesta\r\n"
                                     "[Sounds]\r\nenabled=0\r\n");
    start(client);
    const QString settings = waitForWindow(QStringLiteral("Vorbix - Nastavení"), 180000);
    ASSERT_FALSE(settings.isEmpty()) << "the first-run settings window never appeared";
    // The search runs off the window's thread and takes milliseconds.
    QThread::msleep(2000);
    screenshot("windows-settings-found-games");
    constexpr QPoint SavePicture{192 + 48, 508 + 13}; // middle of Image1
    clickAt(settings, SavePicture + WineFrame);
    ASSERT_TRUE(waitFor([] {
        return visibleWindow(QStringLiteral("Vorbix - Nastavení")).isEmpty();
    })) << "the save did not close the window";
    const auto at = [this](const char *relative) {
        return win(relative).toUtf8();
    };
    const QByteArray expected =
        "[Setting]\r\ncsloc=" + at("Program Files (x86)/Steam/steamapps/common/Half-Life/hl.exe") +
        "\r\ncodloc=" + chosen + "\r\ncod210loc=" + at("Hry/Call of Duty 2/CoD2MP_s.exe") +
        "\r\ncod213loc=" + at("SteamLibrary/steamapps/common/Call of Duty 2/CoD2MP_s.exe") +
        "\r\navploc=" + at("Hry/AVP2/lithtech.exe") +
        "\r\nvnt=" + at("Program Files (x86)/Ventrilo/Ventrilo.exe") +
        "\r\nts=" + at("AppData/Local/TeamSpeak 3 Client/ts3client_win64.exe") +
        "\r\nut=" + at("Unreal/System/UnrealTournament.exe") +
        "\r\nut2004=" + at("GOG Games/UT2004/System/UT2004.exe") +
        "\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n[Transparency]\r\nenabled=1\r\n";
    EXPECT_EQ(readFile(app + "/data.dat").toStdString(), expected.toStdString());
}

} // namespace
} // namespace vorbix::e2e
