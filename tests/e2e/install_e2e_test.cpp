// A player's install into a temporary home: `cmake --install` and the portable archive
// lay out the same files, the desktop entry and the metainfo pass the desktop's own
// validators, the installed client takes an update inside its app folder under Xvfb and
// comes up again, and the uninstall leaves exactly the player's files.
#include "tests/e2e/client_e2e.h"

#include <QDirIterator>
#include <QImage>
#include <QMap>

#include <csignal>

namespace vorbix::e2e {
namespace {

const QString DesktopId = QStringLiteral("example.tarnhold.Vorbix");

// Everything an install lays out, relative to the home folder.
const QStringList InstalledFiles{
    ".local/bin/vorbix",
    ".local/share/applications/example.tarnhold.Vorbix.desktop",
    ".local/share/icons/hicolor/128x128/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/16x16/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/22x22/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/24x24/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/256x256/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/32x32/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/48x48/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/64x64/apps/example.tarnhold.Vorbix.png",
    ".local/share/icons/hicolor/scalable/apps/example.tarnhold.Vorbix.svg",
    ".local/share/metainfo/example.tarnhold.Vorbix.metainfo.xml",
    ".local/share/vorbix/Vorbix",
    ".local/share/vorbix/click.wav",
    ".local/share/vorbix/error.wav",
    ".local/share/vorbix/firstrun.wav",
    ".local/share/vorbix/install.manifest",
    ".local/share/vorbix/press.wav",
    ".local/share/vorbix/site.ini",
    ".local/share/vorbix/tada.wav",
    ".local/share/vorbix/tada2.wav",
    ".local/share/vorbix/tada3.wav",
    ".local/share/vorbix/uninstall.sh",
    ".local/share/vorbix/vorbix_update",
    ".local/share/vorbix/vorbix_webengine.so",
};

// The desktop entry's action per server row: its name, its title and what it runs
// after the launcher.
struct JoinAction {
    const char *action;
    const char *name;
    const char *arguments;
};

const JoinAction JoinActions[] = {
    {"join-th-aim-awp", "Join TH^AIM/AWP", "--join \"TH^AIM/AWP\""},
    {"join-th-classic", "Join TH^CLASSIC", "--join \"TH^CLASSIC\""},
    {"join-th-fun", "Join TH^FUN", "--join \"TH^FUN\""},
    {"join-th-gungame", "Join TH^GunGame", "--join \"TH^GunGame\""},
    {"join-th-rent", "Join TH^RENT", "--join \"TH^RENT\""},
    {"join-cod-hurtgen-rifle-only", "Join CoD Hurtgen rifle only",
     "--join \"CoD Hurtgen rifle only\""},
    {"join-cod-rent", "Join CoD RENT", "--join \"CoD RENT\""},
    {"join-cod2-1-0-public-server", "Join CoD2 1.0 Public server",
     "--join \"CoD2 1.0 Public server\""},
    {"join-cod2-v1-0-rent", "Join COD2 v1.0 RENT", "--join \"COD2 v1.0 RENT\""},
    {"join-cod2-1-3-no-fog", "Join CoD2 1.3 No fog", "--join \"CoD2 1.3 No fog\""},
    {"join-cod2-v1-3-rent", "Join COD2 v1.3 RENT", "--join \"COD2 v1.3 RENT\""},
    {"join-avp2", "Join AVP2", "--join \"AVP2\""},
    {"join-ut", "Join UT", "--join \"UT\""},
    {"join-ut2004", "Join UT2004", "--join \"UT2004\""},
};

const QByteArray PlayersSettings = "[Setting]\r\nfirst=false\r\n";
const QByteArray PlayersLanguage = "[LNG]\r\ntype=en\r\n";

// Sections of a desktop entry: section name -> key -> value.
QMap<QString, QMap<QString, QString>> parseDesktopEntry(const QString &path) {
    QMap<QString, QMap<QString, QString>> sections;
    QString section;
    for (const QString &line : QString::fromUtf8(readFile(path)).split('\n')) {
        if (line.startsWith('[') && line.endsWith(']'))
            section = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            sections[section][line.section('=', 0, 0)] = line.section('=', 1);
    }
    return sections;
}

struct Outcome {
    int exitCode = -1;
    QString output;
};

class InstallEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath("home");
        prefix = home + "/.local";
        app = prefix + "/share/vorbix";
        QDir().mkpath(home);
    }

    void TearDown() override {
        for (const QString &program : {app + "/Vorbix", app + "/vorbix_update"})
            for (const pid_t pid : processesOf(program))
                ::kill(pid, SIGKILL);
        stopProcess(client);
        stopProcess(site);
    }

    // A program run in the temporary home, as the player who owns it.
    Outcome run(const QString &program, const QStringList &args, int milliseconds = 300000) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.remove("DESTDIR");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        const bool finished = process.waitForFinished(milliseconds);
        return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

    void cmakeInstall() {
        const Outcome install =
            run(VORBIX_CMAKE, {"--install", VORBIX_BUILD_DIR, "--prefix", prefix});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }

    // Every file and link below the prefix, relative to the home folder, one a line. (Qt
    // keeps caches of its own in ~/.cache: the desktop's, not the install's.)
    std::string installedFiles() const {
        QStringList files;
        QDirIterator it(prefix, QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(home).relativeFilePath(it.next()));
        files.sort();
        return lines(files);
    }

    static std::string lines(const QStringList &list) { return list.join('\n').toStdString(); }

    void expectTheInstalledLayout() {
        EXPECT_EQ(installedFiles(), lines(InstalledFiles));
        const QFileInfo launcher(prefix + "/bin/vorbix");
        EXPECT_TRUE(launcher.isSymLink());
        EXPECT_EQ(launcher.canonicalFilePath(), QFileInfo(app + "/Vorbix").canonicalFilePath());
        for (const char *program : {"Vorbix", "vorbix_update", "uninstall.sh"})
            EXPECT_TRUE(QFileInfo(app + "/" + program).isExecutable()) << program;
        EXPECT_TRUE(QFileInfo(app).isWritable()) << "the updater replaces files there";

        // The manifest names exactly what was laid out, relative to the prefix.
        QStringList manifest =
            QString::fromUtf8(readFile(app + "/install.manifest")).split('\n', Qt::SkipEmptyParts);
        QStringList expected = InstalledFiles;
        for (QString &file : expected)
            file.remove(0, QStringLiteral(".local/").size());
        manifest.sort();
        EXPECT_EQ(lines(manifest), lines(expected));

        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png")
                                  .arg(prefix)
                                  .arg(size)
                                  .arg(DesktopId));
            EXPECT_EQ(icon.size(), QSize(size, size));
        }
    }

    void expectValidDesktopFiles() {
        const QString entry = prefix + "/share/applications/" + DesktopId + ".desktop";
        const Outcome desktop = run("desktop-file-validate", {entry});
        EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
        EXPECT_EQ(desktop.output, "") << "hints and warnings count too";
        const Outcome metainfo =
            run("appstreamcli", {"validate", "--no-net",
                                 prefix + "/share/metainfo/" + DesktopId + ".metainfo.xml"});
        EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();

        const auto sections = parseDesktopEntry(entry);
        const QString launcher = '"' + prefix + "/bin/vorbix\"";
        EXPECT_EQ(sections["Desktop Entry"]["Exec"], launcher);
        EXPECT_EQ(sections["Desktop Entry"]["Icon"], DesktopId);
        QStringList actions;
        for (const JoinAction &join : JoinActions) {
            SCOPED_TRACE(join.action);
            actions.append(join.action);
            const auto section = sections.value(QStringLiteral("Desktop Action ") + join.action);
            EXPECT_EQ(section.value("Name"), join.name);
            EXPECT_EQ(section.value("Exec"), launcher + ' ' + join.arguments);
        }
        EXPECT_EQ(sections["Desktop Entry"]["Actions"], actions.join(';') + ';');
    }

    QTemporaryDir dir;
    QString home, prefix, app;
    QProcess site, client;
};

TEST_F(InstallEndToEnd, CMakeInstallLaysOutTheAppFolderAndTheDesktopFiles) {
    cmakeInstall();
    expectTheInstalledLayout();
    expectValidDesktopFiles();
    EXPECT_EQ(readFile(app + "/site.ini"), readFile(VORBIX_APP_DIR "/site.ini"));
    EXPECT_EQ(readFile(app + "/press.wav"), readFile(VORBIX_APP_DIR "/press.wav"));
}

TEST_F(InstallEndToEnd, TheArchiveInstallsWithoutCMakeAndPurgeRemovesEverything) {
    const QString packages = dir.filePath("packages");
    const Outcome pack = run(VORBIX_CPACK, {"-G", "TGZ", "--config",
                                            VORBIX_BUILD_DIR "/CPackConfig.cmake", "-B", packages});
    ASSERT_EQ(pack.exitCode, 0) << pack.output.toStdString();
    const QStringList archives = QDir(packages).entryList({"vorbix-1.8.3-linux-*.tar.gz"});
    ASSERT_EQ(archives.size(), 1) << QDir(packages).entryList().join(' ').toStdString();
    const QString unpacked = dir.filePath("unpacked");
    QDir().mkpath(unpacked);
    ASSERT_EQ(run("tar", {"-xzf", packages + "/" + archives[0], "-C", unpacked}).exitCode, 0);
    const QString top = unpacked + "/" + archives[0].chopped(QStringLiteral(".tar.gz").size());
    for (const char *name : {"install.sh", "bin/vorbix", "share/vorbix/Vorbix",
                             "share/applications/example.tarnhold.Vorbix.desktop",
                             "share/icons/hicolor/scalable/apps/example.tarnhold.Vorbix.svg"})
        EXPECT_TRUE(QFileInfo::exists(top + "/" + name)) << name;

    const Outcome install = run(top + "/install.sh", {});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    expectTheInstalledLayout();
    expectValidDesktopFiles();

    writeFile(app + "/data.dat", PlayersSettings);
    const Outcome uninstall = run(app + "/uninstall.sh", {"--purge"});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(installedFiles(), "");
    EXPECT_FALSE(QFileInfo::exists(app));
}

TEST_F(InstallEndToEnd,
       TheInstalledClientUpdatesItselfStartsAgainAndUninstallKeepsThePlayersFiles) {
    cmakeInstall();
    // The demo site with a signed release whose key the installed site.ini trusts.
    const QString siteRoot = dir.filePath("site");
    ASSERT_EQ(run("cp", {"-r", VORBIX_SOURCE_DIR "/site/www", siteRoot}).exitCode, 0);
    const QByteArray newCue = readFile(VORBIX_APP_DIR "/tada.wav");
    writeFile(dir.filePath("release/press.wav"), newCue);
    writeFile(dir.filePath("release/readme-1.8.4.txt"), "Vorbix 1.8.4\n");
    const QString key = dir.filePath("release.key");
    runTool({"keygen", key});
    runTool({"publish", "--key", key, "--version", "1.8.4", "--new1", "Nový zvuk tlačítek",
             "--new2", "New button sound", "--from", dir.filePath("release"), "--to",
             siteRoot + "/serverstatus/update"});
    const QByteArray base = startSite(site, siteRoot).toUtf8();
    writeFile(app + "/site.ini", "[Site]\nSiteBase=" + base + "\nSiteBaseBare=" + base +
                                     "\nForumBase=" + base + "/forum\nAuthorPageUrl=" + base +
                                     "/author/\n");
    runTool({"pubkey", key, "--site-ini", app + "/site.ini"});
    writeFile(app + "/data.dat", PlayersSettings);
    writeFile(app + "/lng.dat", PlayersLanguage);

    // Started as the desktop starts it: through the launcher, from the home folder.
    const auto clientRuns = [&] {
        return !processesOf(app + "/Vorbix").empty();
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("HOME", home);
    client.setProcessEnvironment(environment);
    client.setWorkingDirectory(home);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(prefix + "/bin/vorbix", {});
    ASSERT_TRUE(client.waitForStarted());
    const QString offer = waitForWindowWhile(NewVersionTitle, [&] {
        client.waitForFinished(0); // takes note of an exit
        return client.state() != QProcess::NotRunning;
    });
    ASSERT_FALSE(offer.isEmpty()) << "the installed client never offered the release (exit code "
                                  << client.exitCode() << ")";
    QThread::msleep(3000);
    screenshot("install_e2e_installed_client");

    // The update, inside the installed app folder.
    clickAt(offer, YesButton);
    ASSERT_TRUE(client.waitForFinished(60000)) << "the client did not close";
    const auto updaterRuns = [&] {
        return !processesOf(app + "/vorbix_update").empty();
    };
    const QString updater = waitForWindowWhile(UpdaterTitle, updaterRuns);
    ASSERT_FALSE(updater.isEmpty()) << "the installed updater never appeared";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app + "/list.inf"); }));
    clickAt(updater, LogBox);
    ASSERT_TRUE(clickUntil(updater, StartButton, [&] { return !QFile::exists(app + "/list.inf"); }))
        << "the update run never ended";
    QThread::msleep(500);
    screenshot("install_e2e_updated");
    EXPECT_EQ(readFile(app + "/press.wav"), newCue);
    EXPECT_EQ(readFile(app + "/readme-1.8.4.txt"), "Vorbix 1.8.4\n");

    // Exit starts the installed client again, and it comes up.
    clickAt(updater, ExitButton);
    EXPECT_TRUE(waitFor([&] { return !updaterRuns(); })) << "Exit did not end the updater";
    ASSERT_TRUE(waitFor(clientRuns)) << "the client was not started again";
    const QString again = waitForWindowWhile(NewVersionTitle, clientRuns);
    EXPECT_FALSE(again.isEmpty()) << "the restarted client never came up";
    QThread::msleep(1000);
    screenshot("install_e2e_restarted");
    for (const pid_t pid : processesOf(app + "/Vorbix"))
        ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !clientRuns(); }));

    // The uninstall takes everything but the player's own files.
    const Outcome uninstall = run(app + "/uninstall.sh", {});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(installedFiles(), ".local/share/vorbix/data.dat\n.local/share/vorbix/lng.dat");
    EXPECT_EQ(readFile(app + "/data.dat"), PlayersSettings);
    EXPECT_EQ(readFile(app + "/lng.dat"), PlayersLanguage);
}

} // namespace
} // namespace vorbix::e2e
