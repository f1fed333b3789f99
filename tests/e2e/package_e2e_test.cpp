// The Debian package of the build, packed with the community's key and release serial and
// unpacked into a folder of the test's own, so that nothing needs root: its control
// fields and contents, lintian, and its starter /usr/bin/vorbix with the unpacked
// /usr/lib/vorbix as the package's folder (VORBIX_PACKAGE_FOLDER) in a temporary home:
// the first start lays the player's folder out, a newer package brings it up and keeps
// the player's settings, and the client updates itself there under Xvfb, never below /usr.
#include "common/version.h"
#include "tests/e2e/install_e2e.h"
#include "tests/support/recorder_log.h"

#include <QCryptographicHash>
#include <QDirIterator>

#include <algorithm>
#include <sys/stat.h>

namespace vorbix::e2e {
namespace {

// The package's files, as dpkg-deb lists them, with their modes.
const char PackageFiles[] =
    "-rwxr-xr-x ./usr/bin/vorbix\n"
    "-rwxr-xr-x ./usr/lib/vorbix/Vorbix\n"
    "-rw-r--r-- ./usr/lib/vorbix/click.wav\n"
    "-rw-r--r-- ./usr/lib/vorbix/error.wav\n"
    "-rw-r--r-- ./usr/lib/vorbix/firstrun.wav\n"
    "-rw-r--r-- ./usr/lib/vorbix/press.wav\n"
    "-rw-r--r-- ./usr/lib/vorbix/release.dat\n"
    "-rw-r--r-- ./usr/lib/vorbix/site.ini\n"
    "-rw-r--r-- ./usr/lib/vorbix/tada.wav\n"
    "-rw-r--r-- ./usr/lib/vorbix/tada2.wav\n"
    "-rw-r--r-- ./usr/lib/vorbix/tada3.wav\n"
    "-rwxr-xr-x ./usr/lib/vorbix/vorbix_update\n"
    "-rw-r--r-- ./usr/lib/vorbix/vorbix_webengine.so\n"
    "-rw-r--r-- ./usr/share/applications/example.tarnhold.Vorbix.desktop\n"
    "-rw-r--r-- ./usr/share/doc/vorbix/README.Debian\n"
    "-rw-r--r-- ./usr/share/doc/vorbix/changelog.gz\n"
    "-rw-r--r-- ./usr/share/doc/vorbix/copyright\n"
    "-rw-r--r-- "
    "./usr/share/icons/hicolor/128x128/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- ./usr/share/icons/hicolor/22x22/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- "
    "./usr/share/icons/hicolor/256x256/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/example.tarnhold.Vorbix.png\n"
    "-rw-r--r-- "
    "./usr/share/icons/hicolor/scalable/apps/example.tarnhold.Vorbix.svg\n"
    "-rw-r--r-- ./usr/share/lintian/overrides/vorbix\n"
    "-rw-r--r-- ./usr/share/man/man6/vorbix.6.gz\n"
    "-rw-r--r-- ./usr/share/metainfo/example.tarnhold.Vorbix.metainfo.xml";

// The app folder of the release, as the package holds it and a player's first start
// lays it out.
const char ReleaseFiles[] = "Vorbix click.wav error.wav firstrun.wav press.wav release.dat "
                            "site.ini tada.wav tada2.wav tada3.wav vorbix_update "
                            "vorbix_webengine.so";

// What the programs load at run time, which no linker records, and some of what
// dpkg-shlibdeps finds they are linked with.
const QStringList NeededPackages{"qt6-qpa-plugins",
                                 "libxcursor1",
                                 "libqt6webenginecore6-bin",
                                 "libqt6sql6-sqlite",
                                 "libqt6widgets6",
                                 "libqt6svg6",
                                 "libqt6multimedia6",
                                 "libqt6webenginewidgets6",
                                 "libsodium23",
                                 "libssl3",
                                 "libzstd1",
                                 "libc6"};

const QByteArray Serial7 = "[Setting]\r\nserial=7\r\n";

// The package of release 7 with the community's site.ini, packed and unpacked once.
struct PackedPackage {
    QTemporaryDir dir;
    QString key = dir.filePath("community.key");
    QString siteIni = dir.filePath("site.ini");
    QString packages = dir.filePath("packages"); // where cpack made it
    QString deb;                                 // empty when packing failed
    QString root = dir.filePath("root");         // the package unpacked
    QString failure;
};

Outcome run(const QString &program, const QStringList &args) {
    return runAt(QDir::tempPath(), program, args);
}

QString architecture() {
    return run("dpkg", {"--print-architecture"}).output.trimmed();
}

// Every file below a folder, relative to it, hidden ones too.
QStringList filesIn(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// Each file's name with the SHA-256 of its bytes and its permissions.
QMap<QString, QString> fingerprints(const QString &folder) {
    QMap<QString, QString> prints;
    for (const QString &file : filesIn(folder)) {
        const QString path = folder + "/" + file;
        prints[file] =
            QString::fromLatin1(
                QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex()) +
            ' ' + QString::number(QFile::permissions(path), 16);
    }
    return prints;
}

ino_t inodeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

class PackageEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        package = new PackedPackage;
        writeFile(package->key, CommunitySecretKey);
        QFile::setPermissions(package->key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(package->siteIni, CommunitySiteIni);
        const Outcome packed = pack("DEB", package->packages, package->siteIni, PackedSerial);
        const QStringList debs = QDir(package->packages).entryList({"*.deb"});
        if (packed.exitCode != 0 || debs.size() != 1) {
            package->failure = packed.output;
            return;
        }
        package->deb = package->packages + "/" + debs[0];
        const Outcome unpacked = run("dpkg-deb", {"-x", package->deb, package->root});
        if (unpacked.exitCode != 0)
            package->failure = unpacked.output;
    }
    static void TearDownTestSuite() {
        delete package;
        package = nullptr;
    }
    static PackedPackage *package;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(package->failure.isEmpty()) << package->failure.toStdString();
        QDir().mkpath(home);
    }

    void TearDown() override {
        for (const QString &program : {players + "/Vorbix", players + "/vorbix_update"})
            for (const pid_t pid : processesOf(program))
                ::kill(pid, SIGKILL);
        stopProcess(client);
    }

    static QString packageFolder() { return package->root + "/usr/lib/vorbix"; }
    static QString starter() { return package->root + "/usr/bin/vorbix"; }

    static QProcessEnvironment packageAt(const QString &folder) {
        QProcessEnvironment environment;
        environment.insert("VORBIX_PACKAGE_FOLDER", folder);
        return environment;
    }

    // The starter of the package, with that package folder, in the test's home.
    Outcome start(const QStringList &args, const QString &folder = packageFolder()) {
        return runAt(home, starter(), args, packageAt(folder));
    }

    QTemporaryDir dir;
    QString home = dir.filePath("home");
    QString players = home + "/.local/share/vorbix";
    QProcess client;
};

PackedPackage *PackageEndToEnd::package = nullptr;

TEST_F(PackageEndToEnd, ItsControlFieldsNameWhatTheProgramsNeed) {
    const QString arch = architecture();
    // The version carries the serial: apt takes a package of a higher serial as an upgrade,
    // also one of the same project(VERSION).
    const QString version = QString::fromLatin1(ClientVersion) + "+s" + PackedSerial;
    EXPECT_EQ(QFileInfo(package->deb).fileName(), "vorbix_" + version + "_" + arch + ".deb");
    const auto field = [](const char *name) {
        return run("dpkg-deb", {"--field", package->deb, name}).output.trimmed();
    };
    EXPECT_EQ(field("Package"), "vorbix");
    EXPECT_EQ(field("Version"), version);
    for (const char *higher : {"+s8", "+s10", "+s2025061501"})
        EXPECT_EQ(
            run("dpkg", {"--compare-versions", version, "lt", ClientVersion + QString(higher)})
                .exitCode,
            0)
            << higher;
    EXPECT_EQ(field("Architecture"), arch);
    // No Wine: the 64-bit one that apt could bring runs none of the 32-bit Windows games.
    EXPECT_EQ(field("Recommends"), "");
    EXPECT_EQ(field("Maintainer"), "Tarnhold <vorbix@tarnhold.example>");
    QStringList depends;
    for (const QString &dependency : field("Depends").split(", "))
        depends.append(dependency.section(' ', 0, 0));
    for (const QString &needed : NeededPackages)
        EXPECT_TRUE(depends.contains(needed))
            << needed.toStdString() << " in " << depends.join(", ").toStdString();
    const Outcome info = run("dpkg-deb", {"--info", package->deb});
    EXPECT_TRUE(info.output.contains("postrm")) << info.output.toStdString();
}

TEST_F(PackageEndToEnd, ItHoldsThePristineReleaseTheStarterAndTheDesktopFiles) {
    QStringList files;
    for (const QString &line : run("dpkg-deb", {"--contents", package->deb}).output.split('\n')) {
        const QStringList columns = line.simplified().split(' ');
        if (columns.size() < 6)
            continue;
        EXPECT_EQ(columns[1], "root/root") << line.toStdString();
        if (!columns[0].startsWith('d'))
            files.append(columns[0] + ' ' + columns[5]);
    }
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return a.section(' ', 1) < b.section(' ', 1); // by path
    });
    EXPECT_EQ(files.join('\n').toStdString(), PackageFiles);

    EXPECT_EQ(readFile(packageFolder() + "/site.ini"), CommunitySiteIni);
    EXPECT_EQ(readFile(packageFolder() + "/release.dat"), Serial7);
    expectTheDesktopEntry(package->root + "/usr/share/applications/" + DesktopId + ".desktop",
                          "/usr/bin/vorbix");
    // Stripped programs.
    for (const char *program :
         {"usr/bin/vorbix", "usr/lib/vorbix/Vorbix", "usr/lib/vorbix/vorbix_webengine.so"})
        EXPECT_FALSE(run("readelf", {"-S", "--wide", package->root + "/" + program})
                         .output.contains(".symtab"))
            << program;
}

TEST_F(PackageEndToEnd, LintianFindsNoErrorAndNoWarning) {
    const Outcome lint = run("lintian", {"--fail-on", "error,warning", package->deb});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    const QStringList told =
        lint.output.split('\n').filter(QRegularExpression(QStringLiteral("^[EW]: ")));
    EXPECT_EQ(told.join('\n').toStdString(), "");
}

TEST_F(PackageEndToEnd, NoPackageWithoutTheCommunitysKey) {
    const QString packages = dir.filePath("refused");
    const Outcome packed = pack("DEB", packages, "", PackedSerial);
    EXPECT_NE(packed.exitCode, 0);
    EXPECT_TRUE(packed.output.simplified().contains("No package: ")) << packed.output.toStdString();
    EXPECT_TRUE(packed.output.simplified().contains("has no UpdatePublicKey"));
    // Refused before anything is packed: no word of a packing problem after the reason.
    EXPECT_FALSE(packed.output.contains("Problem compressing")) << packed.output.toStdString();
    EXPECT_EQ(QDir(packages).entryList({"*.deb"}), QStringList());
}

// The first start lays out the player's folder as the package holds it, then runs the
// client there with the same arguments; the client names itself as the player typed it.
TEST_F(PackageEndToEnd, TheFirstStartLaysOutThePlayersFolderAndRunsTheClientThere) {
    const Outcome help = start({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.output.toStdString();
    EXPECT_TRUE(help.output.startsWith("Usage: vorbix [--status")) << help.output.toStdString();
    EXPECT_EQ(filesIn(players).join(' ').toStdString(), ReleaseFiles);
    EXPECT_EQ(fingerprints(players), fingerprints(packageFolder()));

    // Later starts go straight there: nothing is copied again.
    const ino_t laidOut = inodeOf(players + "/Vorbix");
    const Outcome wrong = start({"--bogus"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.output, "vorbix: unknown option --bogus (vorbix --help lists the options)\n");
    EXPECT_EQ(inodeOf(players + "/Vorbix"), laidOut);
}

// The desktop entry's "Join TH^CLASSIC" action, as the desktop runs it, on the first start
// after a reinstall: the player's folder holds only their settings (a removed package
// leaves them), is laid out around them, and the row's game starts with its parameters.
TEST_F(PackageEndToEnd, AJoinActionStartsTheRowsGameThroughTheStarter) {
    const auto action = parseDesktopEntry(package->root + "/usr/share/applications/" + DesktopId +
                                          ".desktop")["Desktop Action join-th-classic"];
    ASSERT_EQ(action["Exec"], "\"/usr/bin/vorbix\" --join \"TH^CLASSIC\"");
    const QString game = dir.filePath("games/cs/hl");
    QDir().mkpath(QFileInfo(game).path());
    ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, game));
    const QByteArray settings = "[Setting]\r\ncsloc=" + game.toUtf8() + "\r\n";
    writeFile(players + "/data.dat", settings);
    testing::RecorderLog log(dir.filePath("records.jsonl"));
    QProcessEnvironment environment = packageAt(packageFolder());
    environment.insert(testing::RecorderLog::EnvironmentVariable, log.path());

    const Outcome join = runAt(home, starter(), {"--join", "TH^CLASSIC"}, environment);
    EXPECT_EQ(join.exitCode, 0) << join.output.toStdString();
    const std::vector<testing::RecorderRecord> started = log.waitFor(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args,
              QStringList({"-game", "cstrike", "+connect", "cs1.tarnhold.example:27015"}));
    EXPECT_EQ(readFile(players + "/data.dat"), settings);
    EXPECT_EQ(filesIn(players).join(' ').toStdString(),
              "Vorbix click.wav data.dat error.wav firstrun.wav press.wav release.dat site.ini "
              "tada.wav tada2.wav tada3.wav vorbix_update vorbix_webengine.so");
}

// The player's folder against the package installed now: brought up to a package of a
// higher serial, left as it is otherwise (an update may have taken it past the package).
// The player's settings and language stay either way.
struct BringUpCase {
    const char *label;
    QByteArray playersSerial;
    QByteArray packageSerial;
    bool broughtUp;
};

class PackageBringUp : public PackageEndToEnd, public ::testing::WithParamInterface<BringUpCase> {};

TEST_P(PackageBringUp, ByTheSerialOfTheRelease) {
    const BringUpCase &c = GetParam();
    const QString newer = dir.filePath("package");
    ASSERT_EQ(run("cp", {"-a", packageFolder(), newer}).exitCode, 0);
    writeFile(newer + "/press.wav", readFile(VORBIX_APP_DIR "/tada.wav"));
    writeFile(newer + "/readme.txt", "Vorbix\n");
    writeFile(newer + "/release.dat", "[Setting]\r\nserial=" + c.packageSerial + "\r\n");
    writeFile(newer + "/data.dat", "[Setting]\r\nfirst=true\r\n"); // a package's mistake

    ASSERT_EQ(start({"--help"}).exitCode, 0); // laid out from the older package
    writeFile(players + "/release.dat", "[Setting]\r\nserial=" + c.playersSerial + "\r\n");
    writeFile(players + "/press.wav", "the player's release's cue");
    writeFile(players + "/data.dat", PlayersSettings);
    writeFile(players + "/lng.dat", PlayersLanguage);

    const Outcome later = start({"--help"}, newer);
    EXPECT_EQ(later.exitCode, 0) << later.output.toStdString();
    EXPECT_EQ(readFile(players + "/data.dat"), PlayersSettings);
    EXPECT_EQ(readFile(players + "/lng.dat"), PlayersLanguage);
    EXPECT_EQ(filesIn(players).filter(QRegularExpression("^\\.")).join(' ').toStdString(), "")
        << "no partial file stays";
    if (c.broughtUp) {
        EXPECT_EQ(readFile(players + "/press.wav"), readFile(newer + "/press.wav"));
        EXPECT_EQ(readFile(players + "/readme.txt"), "Vorbix\n");
        EXPECT_EQ(readFile(players + "/release.dat"), readFile(newer + "/release.dat"));
        EXPECT_TRUE(QFileInfo(players + "/Vorbix").isExecutable());
    } else {
        EXPECT_EQ(readFile(players + "/press.wav"), "the player's release's cue");
        EXPECT_FALSE(QFile::exists(players + "/readme.txt"));
        EXPECT_EQ(readFile(players + "/release.dat"),
                  "[Setting]\r\nserial=" + c.playersSerial + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Serials, PackageBringUp,
    ::testing::Values(BringUpCase{"a_newer_package", "7", "8", true},
                      BringUpCase{"a_much_newer_package", "7", "2025061501", true},
                      BringUpCase{"the_same_package_again", "7", "7", false},
                      BringUpCase{"an_update_past_the_package", "9", "8", false}),
    [](const auto &test) { return std::string(test.param.label); });

// Started as the desktop starts it, the client of the player's folder takes the
// community's release 8: the updater replaces files there, the package's folder stays as
// it was, and the next start keeps the updated folder against the package's release 7.
TEST_F(PackageEndToEnd, TheClientUpdatesItselfInThePlayersFolderOnly) {
    const QMap<QString, QString> pristine = fingerprints(packageFolder());
    ASSERT_EQ(start({"--help"}).exitCode, 0);
    CommunitySite community(dir.filePath("community"), package->key);
    community.publish("8");
    community.serveTo(players);
    writeFile(players + "/data.dat", PlayersSettings);
    ASSERT_NO_FATAL_FAILURE(takeTheOfferedRelease(client, starter(), home, players, "package_e2e",
                                                  packageAt(packageFolder())));
    EXPECT_EQ(readFile(players + "/press.wav"), community.NewCue);
    EXPECT_EQ(readFile(players + "/readme-1.8.4.txt"), "Vorbix 1.8.4\n");
    EXPECT_EQ(readFile(players + "/release.dat"), "[Setting]\r\nserial=8\r\n");
    EXPECT_EQ(readFile(players + "/data.dat"), PlayersSettings);
    EXPECT_EQ(fingerprints(packageFolder()), pristine);

    ASSERT_EQ(start({"--help"}).exitCode, 0);
    EXPECT_EQ(readFile(players + "/press.wav"), community.NewCue);
    EXPECT_EQ(readFile(players + "/release.dat"), "[Setting]\r\nserial=8\r\n");
}

} // namespace
} // namespace vorbix::e2e
