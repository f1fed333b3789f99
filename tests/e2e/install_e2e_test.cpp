// A player's install into a temporary home: `cmake --install` and the portable archive
// lay out the same files, the desktop entry and the metainfo pass the desktop's own
// validators, the archive is packed only with the community's key and release serial,
// the installed client refuses an older release, takes a newer one inside its app folder
// under Xvfb and comes up again, and the uninstall leaves exactly the player's files and
// the folders the player had.
#include "tests/e2e/install_e2e.h"

#include <QDirIterator>
#include <QImage>

namespace vorbix::e2e {
namespace {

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
    ".local/share/vorbix/release.dat",
    ".local/share/vorbix/site.ini",
    ".local/share/vorbix/tada.wav",
    ".local/share/vorbix/tada2.wav",
    ".local/share/vorbix/tada3.wav",
    ".local/share/vorbix/uninstall.sh",
    ".local/share/vorbix/vorbix_update",
    ".local/share/vorbix/vorbix_webengine.so",
};

// Every folder an install lays out, relative to the prefix, as its manifest lists the
// ones it made.
const QStringList LaidOutFolders{
    "bin/",
    "share/",
    "share/applications/",
    "share/icons/",
    "share/icons/hicolor/",
    "share/icons/hicolor/128x128/",
    "share/icons/hicolor/128x128/apps/",
    "share/icons/hicolor/16x16/",
    "share/icons/hicolor/16x16/apps/",
    "share/icons/hicolor/22x22/",
    "share/icons/hicolor/22x22/apps/",
    "share/icons/hicolor/24x24/",
    "share/icons/hicolor/24x24/apps/",
    "share/icons/hicolor/256x256/",
    "share/icons/hicolor/256x256/apps/",
    "share/icons/hicolor/32x32/",
    "share/icons/hicolor/32x32/apps/",
    "share/icons/hicolor/48x48/",
    "share/icons/hicolor/48x48/apps/",
    "share/icons/hicolor/64x64/",
    "share/icons/hicolor/64x64/apps/",
    "share/icons/hicolor/scalable/",
    "share/icons/hicolor/scalable/apps/",
    "share/metainfo/",
    "share/vorbix/",
};

// The text files of the archive (no NUL byte), relative to its top folder: none of them
// may name the folders it was built and packed in.
const QStringList ArchiveTextFiles{
    "example.tarnhold.Vorbix.desktop.in",
    "folders-to-make.sh",
    "install.sh",
    "share/icons/hicolor/scalable/apps/example.tarnhold.Vorbix.svg",
    "share/metainfo/example.tarnhold.Vorbix.metainfo.xml",
    "share/vorbix/install.manifest",
    "share/vorbix/release.dat",
    "share/vorbix/site.ini",
    "share/vorbix/uninstall.sh",
    "write-desktop-entry.sh",
};

QStringList archivesIn(const QString &packages) {
    return QDir(packages).entryList(
        {QStringLiteral("vorbix-") + QLatin1String(ClientVersion) + "-linux-*.tar.gz"});
}

// The archive of release 7 with the community's site.ini, packed and unpacked once for
// the tests that install it.
struct PackedArchive {
    QTemporaryDir dir;
    QString key = dir.filePath("community.key");
    QString siteIni = dir.filePath("site.ini");
    QString packages = dir.filePath("packages"); // where cpack made it
    QString top; // the unpacked archive's folder; empty when packing failed
    QString failure;
};

class InstallEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        archive = new PackedArchive;
        writeFile(archive->key, CommunitySecretKey);
        QFile::setPermissions(archive->key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(archive->siteIni, CommunitySiteIni);
        const QString packages = archive->packages;
        const Outcome packed = pack("TGZ", packages, archive->siteIni, PackedSerial);
        const QStringList archives = archivesIn(packages);
        if (packed.exitCode != 0 || archives.size() != 1) {
            archive->failure = packed.output;
            return;
        }
        const QString unpacked = archive->dir.filePath("unpacked");
        QDir().mkpath(unpacked);
        runAt(unpacked, "tar", {"-xzf", packages + "/" + archives[0], "-C", unpacked});
        archive->top = unpacked + "/" + archives[0].chopped(QStringLiteral(".tar.gz").size());
    }
    static void TearDownTestSuite() {
        delete archive;
        archive = nullptr;
    }
    static PackedArchive *archive;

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
    }

    Outcome run(const QString &program, const QStringList &args) {
        return runAt(home, program, args);
    }

    void cmakeInstall() {
        const Outcome install =
            run(VORBIX_CMAKE, {"--install", VORBIX_BUILD_DIR, "--prefix", prefix});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }

    void archiveInstall() {
        ASSERT_FALSE(archive->top.isEmpty()) << archive->failure.toStdString();
        const Outcome install = run(archive->top + "/install.sh", {});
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

    // madeFolders: the folders of the layout that the install made, as its manifest lists.
    void expectTheInstalledLayout(const QStringList &madeFolders = LaidOutFolders) {
        EXPECT_EQ(installedFiles(), lines(InstalledFiles));
        const QFileInfo launcher(prefix + "/bin/vorbix");
        EXPECT_TRUE(launcher.isSymLink());
        EXPECT_EQ(launcher.canonicalFilePath(), QFileInfo(app + "/Vorbix").canonicalFilePath());
        for (const char *program : {"Vorbix", "vorbix_update", "uninstall.sh"})
            EXPECT_TRUE(QFileInfo(app + "/" + program).isExecutable()) << program;
        EXPECT_TRUE(QFileInfo(app).isWritable()) << "the updater replaces files there";

        // The manifest names exactly what was laid out, relative to the prefix, and the
        // folders the install made.
        QStringList manifest =
            QString::fromUtf8(readFile(app + "/install.manifest")).split('\n', Qt::SkipEmptyParts);
        QStringList expected = InstalledFiles;
        for (QString &file : expected)
            file.remove(0, QStringLiteral(".local/").size());
        expected += madeFolders;
        expected.sort();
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
        expectTheDesktopEntry(prefix + "/share/applications/" + DesktopId + ".desktop",
                              prefix + "/bin/vorbix");
        const Outcome metainfo =
            run("appstreamcli", {"validate", "--no-net",
                                 prefix + "/share/metainfo/" + DesktopId + ".metainfo.xml"});
        EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();
    }

    QTemporaryDir dir;
    QString home, prefix, app;
    QProcess client;
};

PackedArchive *InstallEndToEnd::archive = nullptr;

TEST_F(InstallEndToEnd, CMakeInstallLaysOutTheAppFolderAndTheDesktopFiles) {
    ASSERT_NO_FATAL_FAILURE(cmakeInstall());
    expectTheInstalledLayout();
    expectValidDesktopFiles();
    for (const char *name : {"site.ini", "release.dat", "press.wav"})
        EXPECT_EQ(readFile(app + "/" + name), readFile(VORBIX_APP_DIR + QString("/") + name))
            << name;
}

// An archive that could never take an update, or could take any older one, is not made.
TEST_F(InstallEndToEnd, NoArchiveWithoutTheCommunitysKeyAndReleaseSerial) {
    writeFile(dir.filePath("malformed.ini"), "[Site]\nUpdatePublicKey=197f6b23e16c\n");
    const struct {
        const char *label;
        QString siteIni; // the build's own when empty
        QByteArray serial;
        QString told;
    } refusals[] = {
        {"the build's site.ini has no key", "", PackedSerial, "has no UpdatePublicKey"},
        {"a key of 12 digits", dir.filePath("malformed.ini"), PackedSerial,
         "is not 64 hex digits: '197f6b23e16c'"},
        {"no release serial", archive->siteIni, "0", "it must know the release it holds"},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        const QString packages = dir.filePath(refusal.label);
        const Outcome packed = pack("TGZ", packages, refusal.siteIni, refusal.serial);
        EXPECT_NE(packed.exitCode, 0);
        EXPECT_TRUE(packed.output.simplified().contains(refusal.told))
            << packed.output.toStdString();
        // Refused before anything is packed: no word of a packing problem after the reason.
        EXPECT_FALSE(packed.output.contains("Problem compressing")) << packed.output.toStdString();
        EXPECT_EQ(archivesIn(packages), QStringList());
    }
}

TEST_F(InstallEndToEnd, TheArchiveInstallsWithoutCMakeAndTheUninstallKeepsThePlayersFolders) {
    ASSERT_FALSE(archive->top.isEmpty()) << archive->failure.toStdString();
    const QString top = archive->top;
    for (const char *name : {"install.sh", "bin/vorbix", "share/vorbix/Vorbix",
                             "share/icons/hicolor/scalable/apps/example.tarnhold.Vorbix.svg"})
        EXPECT_TRUE(QFileInfo::exists(top + "/" + name)) << name;
    EXPECT_EQ(readFile(top + "/share/vorbix/site.ini"), CommunitySiteIni);
    EXPECT_EQ(readFile(top + "/share/vorbix/release.dat"), "[Setting]\r\nserial=7\r\n");

    // Nothing in it names the folders it was built and packed in: the desktop entry is
    // written by install.sh for the player's own folders.
    QStringList textFiles;
    QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        if (bytes.contains('\0'))
            continue;
        textFiles.append(QDir(top).relativeFilePath(path));
        EXPECT_FALSE(bytes.contains(VORBIX_SOURCE_DIR)) << path.toStdString();
        EXPECT_FALSE(bytes.contains(archive->packages.toUtf8())) << path.toStdString();
    }
    textFiles.sort();
    EXPECT_EQ(lines(textFiles), lines(ArchiveTextFiles));

    // Stripped programs; the build's own keep their symbols.
    const auto symbols = [this](const QString &program) {
        return run("readelf", {"-S", "--wide", program}).output.contains(".symtab");
    };
    ASSERT_TRUE(symbols(VORBIX_APP_DIR "/Vorbix"));
    for (const char *program : {"Vorbix", "vorbix_update", "vorbix_webengine.so"})
        EXPECT_FALSE(symbols(top + "/share/vorbix/" + program)) << program;

    // A ~/.local/bin of the player's own, empty, outlives the install and the uninstall.
    QDir().mkpath(prefix + "/bin");
    ASSERT_NO_FATAL_FAILURE(archiveInstall());
    expectTheInstalledLayout(QStringList(LaidOutFolders).filter(QRegularExpression("^share/")));
    expectValidDesktopFiles();

    // A plain uninstall keeps the player's settings and the way to remove them later.
    writeFile(app + "/data.dat", PlayersSettings);
    const Outcome uninstall = run(app + "/uninstall.sh", {});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(installedFiles(), ".local/share/vorbix/data.dat\n"
                                ".local/share/vorbix/install.manifest\n"
                                ".local/share/vorbix/uninstall.sh");
    EXPECT_TRUE(QFileInfo(prefix + "/bin").isDir());
    EXPECT_FALSE(QFileInfo::exists(prefix + "/share/applications"));

    const Outcome purge = run(app + "/uninstall.sh", {"--purge"});
    ASSERT_EQ(purge.exitCode, 0) << purge.output.toStdString();
    EXPECT_EQ(installedFiles(), "");
    EXPECT_EQ(QDir(prefix).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"bin"});
}

// Installed from the archive of release 7, the app folder refuses a signed release 6
// (the second later version, left on a mirror) from its first update on, and takes
// release 8 (the first).
TEST_F(InstallEndToEnd,
       TheInstalledClientRefusesAnOlderReleaseUpdatesItselfAndUninstallKeepsThePlayersFiles) {
    ASSERT_NO_FATAL_FAILURE(archiveInstall());
    const QByteArray installedCue = readFile(app + "/press.wav");
    CommunitySite community(dir.filePath("community"), archive->key);
    ASSERT_NE(community.NewCue, installedCue);
    community.publish("6", VORBIX_LATER_VERSION_2);
    community.serveTo(app);
    writeFile(app + "/data.dat", PlayersSettings);
    writeFile(app + "/lng.dat", PlayersLanguage);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("HOME", home);
    const auto updaterRuns = [&] {
        return !processesOf(app + "/vorbix_update").empty();
    };

    // Release 6, with the files the client leaves when it hands over: refused, nothing
    // replaced, the serial of the archive kept.
    writeFile(app + "/update.dat", "[Setting]\r\nready=true\r\n");
    writeFile(app + "/version.inf", readFile(community.root + "/serverstatus/update/version.inf"));
    QProcess olderRun;
    olderRun.setProcessEnvironment(environment);
    olderRun.setWorkingDirectory(home);
    olderRun.start(app + "/vorbix_update", {});
    ASSERT_TRUE(olderRun.waitForStarted()); // until then the process is not the updater yet
    const QString refusing = waitForWindowWhile(UpdaterTitle, updaterRuns);
    ASSERT_FALSE(refusing.isEmpty()) << "the installed updater never appeared";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app + "/list.inf"); }));
    clickAt(refusing, LogBox);
    ASSERT_TRUE(clickUntil(refusing, StartButton, [&] {
        return !QFile::exists(app + "/list.inf");
    })) << "the refused run never ended";
    QThread::msleep(500);
    screenshot("install_e2e_older_release_refused");
    EXPECT_EQ(readFile(app + "/press.wav"), installedCue);
    EXPECT_FALSE(QFile::exists(app + "/readme-1.8.4.txt"));
    EXPECT_EQ(readFile(app + "/release.dat"), "[Setting]\r\nserial=7\r\n");
    stopProcess(olderRun);
    ASSERT_TRUE(waitFor([&] { return !updaterRuns(); }));

    // Release 8, through the offer of the client started by the launcher, inside the
    // installed app folder.
    community.publish("8");
    ASSERT_NO_FATAL_FAILURE(
        takeTheOfferedRelease(client, prefix + "/bin/vorbix", home, app, "install_e2e"));
    EXPECT_EQ(readFile(app + "/press.wav"), community.NewCue);
    EXPECT_EQ(readFile(app + "/readme-1.8.4.txt"), "Vorbix 1.8.4\n");
    EXPECT_EQ(readFile(app + "/release.dat"), "[Setting]\r\nserial=8\r\n");

    // The uninstall takes everything but the player's own files and the way to remove them.
    const Outcome uninstall = run(app + "/uninstall.sh", {});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(installedFiles(), ".local/share/vorbix/data.dat\n"
                                ".local/share/vorbix/install.manifest\n"
                                ".local/share/vorbix/lng.dat\n"
                                ".local/share/vorbix/uninstall.sh");
    EXPECT_EQ(readFile(app + "/data.dat"), PlayersSettings);
    EXPECT_EQ(readFile(app + "/lng.dat"), PlayersLanguage);
}

} // namespace
} // namespace vorbix::e2e
