// The Windows installer under Wine, made by make-installer.cmake from the Windows build's
// app folder with the community's site.ini and release serial, in one prefix for all
// cases (each starts from a prefix without Vorbix): the silent install's files, shortcuts
// and uninstall entry (read with `wine reg query`), the desktop shortcut declined, a newer
// installer over it keeping the player's files and an older one refused, a running client
// stopping both the installer and the uninstaller, and the silent uninstall with and
// without the player's settings. scripts/test-windows.sh runs it with
// VORBIX_WINDOWS_BUILD_DIR naming build-windows-test; without it the test skips.

#include "common/version.h"
#include "tests/e2e/e2e_support.h"

#include <QDirIterator>
#include <QMap>

#include <memory>

namespace vorbix::e2e {
namespace {

const QString UninstallKey =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorbix");
// A site.ini that trusts the community's key (install_e2e.h's) and the serials made.
const QByteArray CommunitySiteIni =
    "[Site]\r\nSiteBase=http://www.tarnhold.example\r\n"
    "UpdatePublicKey=197f6b23e16c8532c6abc838facd5ea789be0c76b2920334039bfa8b3d368d61\r\n";
const QByteArray Serial7 = "[Setting]\r\nserial=7\r\n";
const QByteArray Serial8 = "[Setting]\r\nserial=8\r\n";
const QString NewerVersion = QStringLiteral("99.0.0");
const QByteArray NewerChanges = "Vorbix 99.0.0: new sounds\r\n";
// A NSIS installer's exit code when the script stopped it.
constexpr int Stopped = 2;

// The player's files as the client writes them into its folder.
const QByteArray PlayersSettings = "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n";
const QByteArray PlayersLanguage = "[LNG]\r\ntype=en\r\n";
const QByteArray PlayersUpdateState = "[Setting]\r\nready=false\r\n";

// The Start menu's "Join ..." shortcuts: file name and the caption that --join takes.
const std::pair<const char *, const char *> JoinShortcuts[] = {
    {"Join TH^AIM-AWP.lnk", "TH^AIM/AWP"},
    {"Join TH^CLASSIC.lnk", "TH^CLASSIC"},
    {"Join TH^FUN.lnk", "TH^FUN"},
    {"Join TH^GunGame.lnk", "TH^GunGame"},
    {"Join TH^RENT.lnk", "TH^RENT"},
    {"Join CoD Hurtgen rifle only.lnk", "CoD Hurtgen rifle only"},
    {"Join CoD RENT.lnk", "CoD RENT"},
    {"Join CoD2 1.0 Public server.lnk", "CoD2 1.0 Public server"},
    {"Join COD2 v1.0 RENT.lnk", "COD2 v1.0 RENT"},
    {"Join CoD2 1.3 No fog.lnk", "CoD2 1.3 No fog"},
    {"Join COD2 v1.3 RENT.lnk", "COD2 v1.3 RENT"},
    {"Join AVP2.lnk", "AVP2"},
    {"Join UT.lnk", "UT"},
    {"Join UT2004.lnk", "UT2004"},
};

QString windowsBuild() {
    return qEnvironmentVariable("VORBIX_WINDOWS_BUILD_DIR");
}

struct Outcome {
    int exitCode = -1;
    QString output;
};

Outcome run(const QString &program, const QStringList &args,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(240000);
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Every file below a folder, relative to it.
QStringList filesIn(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// A shell link names its target's path in its LinkInfo in the system's code page, its
// arguments in UTF-16.
bool namesTarget(const QByteArray &shortcut, const QString &path) {
    return shortcut.contains(path.toLatin1() + '\0');
}
bool holdsUtf16(const QByteArray &bytes, const QString &text) {
    return bytes.contains(
        QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
}

// A listing as the failure shows it.
std::string listing(const QStringList &files) {
    return files.join(", ").toStdString();
}

// The installers and the prefix, made once and side by side: the app folder of the
// Windows build with what a developer's run leaves in it (which no installer may carry),
// and from it the installer of the build's version with serial 7 and a newer one with
// serial 8.
struct Installers {
    QTemporaryDir dir;
    QString app = dir.filePath("app");
    QString newerApp = dir.filePath("newer-app");
    QString older = dir.filePath("Vorbix-older-setup.exe");
    QString newer = dir.filePath("Vorbix-newer-setup.exe");
    QString failure;
    std::unique_ptr<TestWinePrefix> prefix;

    Installers() {
        copyFolder(windowsBuild() + "/app", app);
        writeFile(app + "/data.dat", "[Setting]\r\nfirst=false\r\ncod2loc=C:\\dev\\cod2.exe\r\n");
        writeFile(app + "/lng.dat", "[LNG]\r\ntype=cz\r\n");
        writeFile(app + "/.vorbix-staging/journal", "Vorbix update journal 1\n");
        // The newer release brings a file, which an install writes before the programs and
        // the DLLs that a running client holds.
        copyFolder(app, newerApp);
        writeFile(newerApp + "/Changes.txt", NewerChanges);
        writeFile(dir.filePath("site.ini"), CommunitySiteIni);
        QProcess makingOlder, makingNewer;
        make(makingOlder, app, older, ClientVersion, "7");
        make(makingNewer, newerApp, newer, NewerVersion, "8");
        prefix = std::make_unique<TestWinePrefix>(QStringLiteral("prefix"));
        made(makingOlder, older);
        made(makingNewer, newer);
    }

    void make(QProcess &making, const QString &folder, const QString &installer,
              const QString &version, const QString &serial) {
        making.setProcessChannelMode(QProcess::MergedChannels);
        making.start(VORBIX_CMAKE, {"-DBUILD=" + windowsBuild(), "-DAPP_DIR=" + folder,
                                    "-DSITE_INI=" + dir.filePath("site.ini"), "-DSERIAL=" + serial,
                                    "-DVERSION=" + version, "-DOUTPUT=" + installer, "-P",
                                    VORBIX_SOURCE_DIR "/packaging/windows/make-installer.cmake"});
    }

    void made(QProcess &making, const QString &installer) {
        const bool finished = making.waitForFinished(240000);
        if (!finished || making.exitCode() != 0 || !QFile::exists(installer))
            failure += QString::fromUtf8(making.readAll());
    }

    // The files a release installs: the app folder without the developer's files.
    QStringList releaseFiles() const {
        QStringList files = filesIn(app);
        files.removeAll("data.dat");
        files.removeAll("lng.dat");
        files.removeAll(".vorbix-staging/journal");
        return files;
    }
};

class WindowsInstaller : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!windowsBuild().isEmpty())
            installers = new Installers;
    }
    static void TearDownTestSuite() {
        delete installers;
        installers = nullptr;
    }
    static Installers *installers;

    void SetUp() override {
        if (windowsBuild().isEmpty())
            GTEST_SKIP() << "VORBIX_WINDOWS_BUILD_DIR names no Windows build";
        ASSERT_TRUE(installers->failure.isEmpty()) << installers->failure.toStdString();
        // No Vorbix in the prefix: the folder, the shortcuts and the entry of an earlier case
        // go.
        for (const QString &folder : {installFolder(), startMenu()})
            QDir(folder).removeRecursively();
        QFile::remove(desktopShortcut());
        wine({"reg", "delete", UninstallKey, "/f"});
    }

    void TearDown() override { stopProcess(client); }

    static QString prefix() { return installers->prefix->path(); }

    static QProcessEnvironment environment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("WINEDEBUG", "-all");
        // No Linux menu entries for the shortcuts: the desktop of whoever runs the test.
        environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
        environment.insert("WINEPREFIX", prefix());
        return environment;
    }

    static Outcome wine(const QStringList &args) { return run("wine", args, environment()); }

    // The prefix's user folder: drive_c/users/<the user>.
    static QString userFolder() {
        const QStringList users = QDir(prefix() + "/drive_c/users")
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                      .filter(QRegularExpression("^(?!Public$)"));
        return users.size() == 1 ? prefix() + "/drive_c/users/" + users[0] : QString();
    }
    static QString windowsUser() { return QFileInfo(userFolder()).fileName(); }
    static QString installFolder() { return userFolder() + "/AppData/Local/Programs/Vorbix"; }
    static QString windowsInstallFolder() {
        return "C:\\users\\" + windowsUser() + "\\AppData\\Local\\Programs\\Vorbix";
    }
    static QString startMenu() {
        return userFolder() + "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vorbix";
    }
    static QString desktopShortcut() { return userFolder() + "/Desktop/Vorbix.lnk"; }

    static int install(const QString &installer, const QStringList &switches = {}) {
        return wine(QStringList{installer, "/S"} + switches).exitCode;
    }

    // The uninstall entry's values, name -> "TYPE value"; empty when there is none.
    static QMap<QString, QString> uninstallEntry() {
        QMap<QString, QString> values;
        const Outcome query = wine({"reg", "query", UninstallKey});
        if (query.exitCode != 0)
            return values;
        static const QRegularExpression line("^    (\\S+)    (REG_\\w+)    (.*)$");
        for (const QString &text : query.output.split(QRegularExpression("\r?\n"))) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch())
                values[match.captured(1)] = match.captured(2) + ' ' + match.captured(3);
        }
        return values;
    }

    // The entry's QuietUninstallString, as a tool that removes programs runs it: the
    // uninstaller copies itself away and returns at once; the copy's end is Wine's.
    static void uninstallQuietly(const QStringList &switches = {}) {
        const QString quiet = uninstallEntry().value("QuietUninstallString");
        static const QRegularExpression command("^REG_SZ \"([^\"]+)\" /S$");
        const QRegularExpressionMatch match = command.match(quiet);
        ASSERT_TRUE(match.hasMatch()) << quiet.toStdString();
        ASSERT_EQ(wine(QStringList{match.captured(1), "/S"} + switches).exitCode, 0);
        run("wineserver", {"-w"}, environment());
    }

    // The uninstaller run in place (_?=), which returns its own exit code.
    static int uninstallInPlace() {
        return wine({windowsInstallFolder() + "\\uninstall.exe", "/S",
                     "_?=" + windowsInstallFolder()})
            .exitCode;
    }

    void writePlayersFiles() {
        writeFile(installFolder() + "/data.dat", PlayersSettings);
        writeFile(installFolder() + "/lng.dat", PlayersLanguage);
        writeFile(installFolder() + "/update.dat", PlayersUpdateState);
    }

    QProcess client;
};

Installers *WindowsInstaller::installers = nullptr;

// Made only with the community's site.ini and a release serial, as the package and the
// archive are: otherwise no installer, and why.
TEST(WindowsInstallerMaking, RefusesWhatCouldNeverTakeAnUpdateOrWouldTakeAnyOlderRelease) {
    if (windowsBuild().isEmpty())
        GTEST_SKIP() << "VORBIX_WINDOWS_BUILD_DIR names no Windows build";
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray siteIni;
        const char *serial;
        const char *why;
    };
    const Case cases[] = {
        {"no key", "[Site]\r\nSiteBase=http://www.tarnhold.example\r\nUpdatePublicKey=\r\n", "7",
         "has no UpdatePublicKey"},
        {"short key", "[Site]\r\nUpdatePublicKey=197f6b23\r\n", "7",
         "is not 64 hex digits: '197f6b23'"},
        {"serial 0", CommunitySiteIni, "0", "it must know the release it holds"},
    };
    for (const Case &refused : cases) {
        SCOPED_TRACE(refused.name);
        writeFile(dir.filePath("site.ini"), refused.siteIni);
        const QString installer = dir.filePath("setup.exe");
        const Outcome made = run(
            VORBIX_CMAKE, {"-DBUILD=" + windowsBuild(), "-DSITE_INI=" + dir.filePath("site.ini"),
                           "-DSERIAL=" + QString(refused.serial), "-DOUTPUT=" + installer, "-P",
                           VORBIX_SOURCE_DIR "/packaging/windows/make-installer.cmake"});
        EXPECT_NE(made.exitCode, 0);
        const QString output = made.output.simplified();
        EXPECT_TRUE(output.contains("No installer:") && output.contains(refused.why))
            << made.output.toStdString();
        EXPECT_FALSE(QFile::exists(installer));
    }
}

TEST_F(WindowsInstaller, SilentInstallLaysOutTheReleaseShortcutsAndUninstallEntry) {
    ASSERT_EQ(install(installers->older), 0);

    QStringList expected = installers->releaseFiles();
    expected.append("uninstall.exe");
    expected.sort();
    EXPECT_EQ(listing(filesIn(installFolder())), listing(expected))
        << "the developer's data.dat stays out";
    EXPECT_EQ(readFile(installFolder() + "/site.ini"), CommunitySiteIni);
    EXPECT_EQ(readFile(installFolder() + "/release.dat"), Serial7);

    const QString target = windowsInstallFolder() + "\\Vorbix.exe";
    for (const QString &shortcut : {startMenu() + "/Vorbix.lnk", desktopShortcut()}) {
        SCOPED_TRACE(shortcut.toStdString());
        EXPECT_TRUE(namesTarget(readFile(shortcut), target));
    }
    QStringList joins;
    for (const auto &[file, caption] : JoinShortcuts) {
        SCOPED_TRACE(file);
        joins.append(file);
        const QByteArray shortcut = readFile(startMenu() + "/Servers/" + file);
        EXPECT_TRUE(namesTarget(shortcut, target));
        EXPECT_TRUE(holdsUtf16(shortcut, QStringLiteral("--join \"%1\"").arg(caption)));
    }
    joins.sort();
    EXPECT_EQ(listing(filesIn(startMenu() + "/Servers")), listing(joins));

    const QMap<QString, QString> entry = uninstallEntry();
    EXPECT_EQ(entry.value("DisplayName"), "REG_SZ Vorbix");
    EXPECT_EQ(entry.value("DisplayVersion"), QStringLiteral("REG_SZ ") + ClientVersion);
    EXPECT_EQ(entry.value("Publisher"), "REG_SZ Tarnhold");
    EXPECT_EQ(entry.value("DisplayIcon"), "REG_SZ " + target + ",0");
    EXPECT_EQ(entry.value("InstallLocation"), "REG_SZ " + windowsInstallFolder());
    EXPECT_EQ(entry.value("UninstallString"),
              "REG_SZ \"" + windowsInstallFolder() + "\\uninstall.exe\"");
    EXPECT_EQ(entry.value("QuietUninstallString"),
              "REG_SZ \"" + windowsInstallFolder() + "\\uninstall.exe\" /S");
    EXPECT_EQ(entry.value("NoModify"), "REG_DWORD 0x1");
    EXPECT_EQ(entry.value("NoRepair"), "REG_DWORD 0x1");
    EXPECT_EQ(entry.value("URLInfoAbout"), "REG_SZ http://www.tarnhold.example");
    // Kilobytes of what it installed: the release's files, compressed nowhere.
    qint64 bytes = 0;
    for (const QString &file : installers->releaseFiles())
        bytes += QFileInfo(installers->app + "/" + file).size();
    bool isNumber = false;
    const qint64 kilobytes =
        entry.value("EstimatedSize").section("0x", 1).toLongLong(&isNumber, 16);
    EXPECT_TRUE(entry.value("EstimatedSize").startsWith("REG_DWORD 0x"));
    EXPECT_TRUE(isNumber);
    EXPECT_GE(kilobytes, bytes / 1024);
    EXPECT_LE(kilobytes, bytes / 1024 + 64);
}

TEST_F(WindowsInstaller, DeclinedDesktopShortcutStaysDeclinedOverAnUpgrade) {
    ASSERT_EQ(install(installers->older, {"/NODESKTOP"}), 0);
    EXPECT_FALSE(QFile::exists(desktopShortcut()));
    EXPECT_TRUE(QFile::exists(startMenu() + "/Vorbix.lnk"));
    ASSERT_EQ(install(installers->newer), 0);
    EXPECT_FALSE(QFile::exists(desktopShortcut())) << "the player's choice was overruled";
}

TEST_F(WindowsInstaller, NewerInstallerKeepsThePlayersFilesAndAnOlderOneIsRefused) {
    ASSERT_EQ(install(installers->older), 0);
    writePlayersFiles();
    // A server of the older release that the newer one no longer has.
    writeFile(startMenu() + "/Servers/Join TH^OLD.lnk", readFile(startMenu() + "/Vorbix.lnk"));
    ASSERT_EQ(install(installers->newer), 0);
    EXPECT_FALSE(QFile::exists(startMenu() + "/Servers/Join TH^OLD.lnk"));
    EXPECT_EQ(readFile(installFolder() + "/data.dat"), PlayersSettings);
    EXPECT_EQ(readFile(installFolder() + "/lng.dat"), PlayersLanguage);
    EXPECT_EQ(readFile(installFolder() + "/update.dat"), PlayersUpdateState);
    EXPECT_EQ(readFile(installFolder() + "/release.dat"), Serial8);
    EXPECT_EQ(readFile(installFolder() + "/Changes.txt"), NewerChanges);
    EXPECT_EQ(uninstallEntry().value("DisplayVersion"), "REG_SZ " + NewerVersion);
    EXPECT_TRUE(QFile::exists(desktopShortcut()));

    // Serial 7 over 8 would let the updater take releases older than the player's.
    EXPECT_EQ(install(installers->older), Stopped);
    EXPECT_EQ(readFile(installFolder() + "/release.dat"), Serial8);
    EXPECT_EQ(uninstallEntry().value("DisplayVersion"), "REG_SZ " + NewerVersion);
}

TEST_F(WindowsInstaller, RefusesAFolderWithSomeoneElsesFiles) {
    const QString folder = userFolder() + "/Documents/Letters";
    writeFile(folder + "/letter.txt", "Dear Sir,\r\n");
    EXPECT_EQ(
        install(installers->older, {"/D=C:\\users\\" + windowsUser() + "\\Documents\\Letters"}),
        Stopped);
    EXPECT_EQ(listing(filesIn(folder)), listing(QStringList{"letter.txt"}));
    EXPECT_TRUE(uninstallEntry().isEmpty());
    QDir(folder).removeRecursively();
}

TEST_F(WindowsInstaller, RunningClientStopsTheSilentInstallAndUninstallBeforeAnyChange) {
    ASSERT_EQ(install(installers->older), 0);
    writePlayersFiles();
    client.setProcessEnvironment(environment());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start("wine", {windowsInstallFolder() + "\\Vorbix.exe"});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_FALSE(waitForWindow(QStringLiteral("Vorbix: Inicializace / initialization ")).isEmpty())
        << "the installed client did not start";
    // The release's files and the player's, without what the running client fetches.
    const auto installed = [&] {
        return listing(
            filesIn(installFolder()).filter(QRegularExpression("^(?!.*\\.(inf|part)$)")));
    };
    const std::string before = installed();

    EXPECT_EQ(install(installers->newer), Stopped);
    EXPECT_EQ(installed(), before) << "not even the newer release's first file";
    EXPECT_EQ(readFile(installFolder() + "/release.dat"), Serial7);
    EXPECT_EQ(uninstallEntry().value("DisplayVersion"), QStringLiteral("REG_SZ ") + ClientVersion);

    EXPECT_EQ(uninstallInPlace(), Stopped);
    EXPECT_EQ(installed(), before);
    EXPECT_FALSE(uninstallEntry().isEmpty());
    EXPECT_TRUE(QFile::exists(startMenu() + "/Vorbix.lnk"));

    stopProcess(client);
    EXPECT_EQ(install(installers->newer), 0) << "once the client has ended";
    EXPECT_EQ(readFile(installFolder() + "/release.dat"), Serial8);
}

TEST_F(WindowsInstaller, SilentUninstallKeepsThePlayersSettingsUntilAskedToRemoveThem) {
    const auto installWithUpdatesDone = [&] {
        ASSERT_EQ(install(installers->older), 0);
        // What the client's updates leave: a file of a later release, the staging area.
        writeFile(installFolder() + "/readme-1.8.4.txt", "Vorbix 1.8.4\r\n");
        writeFile(installFolder() + "/.vorbix-staging/journal", "Vorbix update journal 1\n");
    };
    const auto expectNoVorbixButIn = [&](const QStringList &left) {
        EXPECT_EQ(listing(filesIn(installFolder())), listing(left));
        EXPECT_TRUE(uninstallEntry().isEmpty());
        EXPECT_FALSE(QDir(startMenu()).exists());
        EXPECT_FALSE(QFile::exists(desktopShortcut()));
    };
    installWithUpdatesDone();
    writePlayersFiles();
    uninstallQuietly();
    expectNoVorbixButIn({"data.dat", "lng.dat"});
    EXPECT_EQ(readFile(installFolder() + "/data.dat"), PlayersSettings);
    EXPECT_EQ(readFile(installFolder() + "/lng.dat"), PlayersLanguage);

    // A later install takes them up again; asked to, the uninstall removes them and the
    // folder.
    installWithUpdatesDone();
    EXPECT_EQ(readFile(installFolder() + "/data.dat"), PlayersSettings);
    uninstallQuietly({"/PURGE"});
    expectNoVorbixButIn({});
    EXPECT_FALSE(QDir(installFolder()).exists());
}

} // namespace
} // namespace vorbix::e2e
