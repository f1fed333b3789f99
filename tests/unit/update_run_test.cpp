// The update run against a real loopback server: the release's signed manifest must fit
// the app folder and the list, every download is bounded by size and time, and a
// refused or failed file leaves the app folder byte-identical with nothing staged,
// there or in the temporary folder. Also the log's time stamps and key rotation through
// releases that vorbix_release publishes.

#include "common/app_folder.h"
#include "common/download.h"
#include "common/signature.h"
#include "common/site_config.h"
#include "tests/support/signed_release.h"
#include "tests/support/test_http_server.h"
#include "updater/startup_check.h"
#include "updater/update_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <gtest/gtest.h>
#include <map>

namespace vorbix {
namespace {

using namespace std::chrono_literals;

struct StampCase {
    const char *label;
    const char *locale;
    QDateTime when;
    QString stamp;
};

class LogTimeStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(LogTimeStamp, ShortDateBlankLongTimeOrTheDateAloneAtMidnight) {
    EXPECT_EQ(logTimeStamp(GetParam().when, QLocale(QString::fromLatin1(GetParam().locale))),
              GetParam().stamp);
}

QDateTime utc(int year, int month, int day, QTime time) {
    return QDateTime(QDate(year, month, day), time, QTimeZone::utc());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogTimeStamp,
    ::testing::Values(
        StampCase{"czech_morning", "cs_CZ", utc(2024, 3, 7, QTime(9, 5, 3)), "07.03.24 9:05:03"},
        StampCase{"american_evening", "en_US", utc(2024, 12, 31, QTime(23, 59, 59)),
                  "12/31/24 11:59:59 PM"},
        StampCase{"catalan_zone_in_brackets", "ca_ES", utc(2024, 3, 7, QTime(9, 5, 3)),
                  "7/3/24 9:05:03"},
        StampCase{"czech_midnight", "cs_CZ", utc(2024, 3, 7, QTime(0, 0)), "07.03.24"},
        StampCase{"american_midnight", "en_US", utc(2024, 3, 7, QTime(0, 0)), "3/7/24"},
        StampCase{"one_second_past_midnight", "cs_CZ", utc(2024, 3, 7, QTime(0, 0, 1)),
                  "07.03.24 0:00:01"},
        StampCase{"one_millisecond_past_midnight", "cs_CZ", utc(2024, 3, 7, QTime(0, 0, 0, 1)),
                  "07.03.24 0:00:00"}),
    [](const ::testing::TestParamInfo<StampCase> &tested) { return tested.param.label; });

// --- a release on a loopback site ---------------------------------------------------------

const QByteArray UpdateFolder = "/serverstatus/update/";
const QByteArray ProgramV3 = "#!/bin/sh\necho 1.8.3\n";
const QByteArray ProgramV4 = "#!/bin/sh\necho 1.8.4\n";
const QByteArray ReadmeV3 = "Vorbix 1.8.3\n";
const QByteArray ReadmeV4 = "Vorbix 1.8.4\n";
const QByteArray BigCue = QByteArray(2 * 1024 * 1024, 'c');
// Midnight, so that the log's stamps are the date alone.
const QDateTime Now(QDate(2026, 3, 7), QTime(0, 0));

using test::PublishedRelease;
using test::ReleaseFile;

const PublishedRelease Release184{.files = {{0, {"Vorbix", ProgramV4, true}},
                                            {1, {"readme.txt", ReadmeV4}},
                                            {2, {"tada.wav", BigCue}}}};
const PublishedRelease Release183{
    .version = "1.8.3",
    .serial = 6,
    .files = {{0, {"Vorbix", ProgramV3, true}}, {1, {"readme.txt", ReadmeV3}}}};

SlotNames namesOf(const std::map<int, QString> &listed) {
    SlotNames names;
    names.fill(QStringLiteral("N/A"));
    for (const auto &[slot, name] : listed)
        names[slot] = name;
    return names;
}

SlotNames namesOf(const PublishedRelease &release) {
    std::map<int, QString> listed;
    for (const auto &[slot, file] : release.files)
        listed[slot] = QString::fromUtf8(file.name);
    return namesOf(listed);
}

// Every file below a folder with its bytes, hidden ones included.
std::map<QString, QByteArray> filesBelow(const QString &folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Points the temporary folder of Qt (and everyone) at a folder of the test for its
// lifetime, so that a test sees anything staged there.
class PrivateTemp {
public:
    explicit PrivateTemp(const QString &folder)
        : before_(qgetenv("TMPDIR")) {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~PrivateTemp() { qputenv("TMPDIR", before_); }
    PrivateTemp(const PrivateTemp &) = delete;
    PrivateTemp &operator=(const PrivateTemp &) = delete;

private:
    QByteArray before_;
};

class UpdateSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        app = root.filePath("app") + '/';
        temp = root.filePath("temp");
        QDir().mkpath(app);
    }

    void publish(const PublishedRelease &release) {
        test::serveSignedRelease(server, UpdateFolder, release, key);
    }

    // The app folder of a player who has 1.8.3 installed (serial 5) and whose client
    // has just found 1.8.4.
    void installOld(const QByteArray &version = "1.8.4") {
        writeFile(app + "Vorbix", ProgramV3);
        QFile::setPermissions(app + "Vorbix", QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup);
        writeFile(app + "readme.txt", ReadmeV3);
        writeFile(app + "data.dat", "[Setting]\nfirst=false\n");
        writeFile(app + "release.dat", "[Setting]\r\nserial=5\r\n");
        writeFile(app + "update.dat", "[Setting]\nready=true\n");
        writeFile(app + "version.inf", "[Setting]\nver=" + version + "\n");
        writeFile(app + "list.inf", "[Setting]\nok=true\n");
    }

    bool runUpdate(const SlotNames &names, QStringList &log, const QString &publicKey = QString()) {
        PrivateTemp privateTemp(temp);
        UpdateRun run(
            {app, server.url(UpdateFolder), publicKey.isEmpty() ? trustedKey() : publicKey, pace},
            [&log](const QString &line) { log << line; }, {}, [] { return Now; });
        return run.run(names);
    }

    QString trustedKey() const { return QString::fromLatin1(signature::toHex(key.publicKey())); }

    // The log of a run over these names in which every one failed.
    static QStringList failedLog(const SlotNames &names) {
        const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
        QStringList lines{date + ": Update started"};
        for (const QString &name : names) {
            if (name != "N/A")
                lines << name + " downloading"
                      << "ERROR: " + name + " can not to be downloaded";
        }
        return lines << date + ": Update failed";
    }

    QTemporaryDir root;
    QString app;  // with its trailing separator
    QString temp; // the temporary folder during a run
    test::TestHttpServer server;
    signature::SigningKey key = signature::SigningKey::generate();
    // Fast enough for a test to see a drip end without waiting half a minute.
    DownloadLimits pace{.stall = 5s, .grace = 300ms, .minBytesPerSecond = 64 * 1024};
};

// --- attacks: each refused, the app folder as it was, nothing staged anywhere ------------

enum class Fault { None, Endless, Drip };

struct AttackCase {
    const char *label;
    PublishedRelease manifest;                    // signed with the trusted key
    std::map<int, QString> listed = {};           // list.inf's names; empty: as the manifest
    QByteArray versionInf = "1.8.4";              // ver of the app folder's version.inf
    std::map<QByteArray, QByteArray> served = {}; // other bytes for these names
    QByteArray faulty = {};                       // path below the update folder with the fault
    Fault fault = Fault::None;
};

class UpdateAttack : public UpdateSite, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(UpdateAttack, IsRefusedAndChangesNothing) {
    const AttackCase &c = GetParam();
    installOld(c.versionInf);
    publish(c.manifest);
    for (const auto &[name, bytes] : c.served)
        server.serveBytes(UpdateFolder + name, bytes);
    if (c.fault == Fault::Endless)
        server.endlessBody(UpdateFolder + c.faulty);
    else if (c.fault == Fault::Drip)
        server.throttle(UpdateFolder + c.faulty, 1); // a byte now and then, never a stall
    const SlotNames names = c.listed.empty() ? namesOf(c.manifest) : namesOf(c.listed);
    auto expectedFiles = filesBelow(app);
    expectedFiles.erase("list.inf");

    QStringList log;
    EXPECT_FALSE(runUpdate(names, log));

    EXPECT_EQ(log, failedLog(names));
    EXPECT_EQ(filesBelow(app), expectedFiles);
    EXPECT_TRUE(QFileInfo(app + "Vorbix").isExecutable());
    EXPECT_EQ(filesBelow(temp), (std::map<QString, QByteArray>{}));
}

const PublishedRelease Release184OneFile{.files = {{0, {"tada.wav", BigCue}}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateAttack,
    ::testing::Values(
        AttackCase{"older_serial", PublishedRelease{.serial = 4, .files = Release184.files}},
        // 1.8.3, signed long ago, offered when version.inf announces a newer version.
        AttackCase{"newer_ver_with_older_files", Release183, {}, "1.8.5"},
        AttackCase{"older_release_under_its_own_ver",
                   PublishedRelease{.version = "1.8.3", .serial = 3, .files = Release183.files},
                   {},
                   "1.8.3"},
        AttackCase{"partial_list", Release184, {{0, "Vorbix"}, {2, "tada.wav"}}},
        AttackCase{"list_of_two_releases",
                   Release184,
                   {{0, "Vorbix"}, {1, "readme.txt"}, {2, "tada.wav"}, {3, "old.dll"}}},
        AttackCase{
            "list_in_other_slots", Release184, {{0, "Vorbix"}, {1, "tada.wav"}, {2, "readme.txt"}}},
        AttackCase{"expired",
                   PublishedRelease{.expires = "2026-03-06T00:00:00Z", .files = Release184.files}},
        AttackCase{"version_inf_empty", Release184, {}, {}},
        AttackCase{
            "endless_manifest", Release184, {}, "1.8.4", {}, "release.manifest", Fault::Endless},
        AttackCase{"endless_signature",
                   Release184,
                   {},
                   "1.8.4",
                   {},
                   "release.manifest.sig",
                   Fault::Endless},
        AttackCase{"endless_file", Release184OneFile, {}, "1.8.4", {}, "tada.wav", Fault::Endless},
        AttackCase{"longer_file", Release184OneFile, {}, "1.8.4", {{"tada.wav", BigCue + "c"}}},
        AttackCase{"drip_manifest", Release184, {}, "1.8.4", {}, "release.manifest", Fault::Drip},
        AttackCase{"drip_file", Release184OneFile, {}, "1.8.4", {}, "tada.wav", Fault::Drip}),
    [](const ::testing::TestParamInfo<AttackCase> &tested) { return tested.param.label; });

// Without version.inf in the app folder the updater reads "n/a", which no manifest names.
TEST_F(UpdateSite, MissingVersionFileIsRefused) {
    installOld();
    QFile::remove(app + "version.inf");
    publish(Release184);
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(Release184), log));
    EXPECT_EQ(log, failedLog(namesOf(Release184)));
    EXPECT_EQ(filesBelow(app).at("readme.txt"), ReadmeV3);
}

// The small files around a release: each bounded on its own, none left half written.
struct SmallFileCase {
    const char *label;
    QByteArray path;
    bool (*fetch)(const QString &app, const QString &updateFolderUrl);
    QString localName;
};

class EndlessSmallFile : public UpdateSite, public ::testing::WithParamInterface<SmallFileCase> {};

TEST_P(EndlessSmallFile, FailsAndLeavesNothing) {
    const SmallFileCase &c = GetParam();
    AppFolder::set(app);
    writeFile(app + "update.dat", "[Setting]\nready=true\n");
    server.endlessBody(c.path);
    const auto before = filesBelow(app);
    {
        PrivateTemp privateTemp(temp);
        EXPECT_FALSE(c.fetch(app, server.url(UpdateFolder)));
    }
    auto expected = before;
    expected.erase(c.localName); // the client deletes its copy before it fetches
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_EQ(filesBelow(temp), (std::map<QString, QByteArray>{}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessSmallFile,
    ::testing::Values(SmallFileCase{"list", UpdateFolder + "list.inf",
                                    [](const QString &app, const QString &url) {
                                        return checkPendingUpdate(app, url).outcome ==
                                               StartupOutcome::Ready;
                                    },
                                    "list.inf"},
                      SmallFileCase{"version", UpdateFolder + "version.inf",
                                    [](const QString &, const QString &url) {
                                        return DownloadToAppFolder(url + "version.inf",
                                                                   "version.inf");
                                    },
                                    "version.inf"},
                      SmallFileCase{"counter", "/serverstatus/statistic/pocet.inc",
                                    [](const QString &, const QString &url) {
                                        return DownloadToAppFolder(
                                            QString(url).replace("update/", "statistic/pocet.inc"),
                                            "statistic.inf");
                                    },
                                    "statistic.inf"}),
    [](const ::testing::TestParamInfo<SmallFileCase> &tested) { return tested.param.label; });

TEST_F(UpdateSite, DrippingListEndsTheStartupCheck) {
    writeFile(app + "update.dat", "[Setting]\nready=true\n");
    server.serveBytes(UpdateFolder + "list.inf", QByteArray(8000, ' ') + "[Setting]\nok=true\n");
    server.throttle(UpdateFolder + "list.inf", 1);
    EXPECT_EQ(checkPendingUpdate(app, server.url(UpdateFolder), pace).outcome,
              StartupOutcome::ListUnreachable);
    EXPECT_FALSE(QFile::exists(app + "list.inf"));
}

// --- what an accepted release does ----------------------------------------------------------

TEST_F(UpdateSite, AcceptedReleaseReplacesItsFilesRecordsItsSerialAndItsProgramRuns) {
    installOld();
    PublishedRelease release = Release184;
    release.files[3] = {"notes.txt", "no longer executable"};
    writeFile(app + "notes.txt", "old notes");
    QFile::setPermissions(app + "notes.txt",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    publish(release);
    QStringList log;
    ASSERT_TRUE(runUpdate(namesOf(release), log));

    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log,
              QStringList({date + ": Update started", "Vorbix downloading", "Vorbix downloaded",
                           "readme.txt downloading", "readme.txt downloaded",
                           "tada.wav downloading", "tada.wav downloaded", "notes.txt downloading",
                           "notes.txt downloaded", date + ": Update sucessful"}));
    auto files = filesBelow(app);
    EXPECT_EQ(files["Vorbix"], ProgramV4);
    EXPECT_EQ(files["readme.txt"], ReadmeV4);
    EXPECT_EQ(files["tada.wav"], BigCue);
    EXPECT_EQ(files["release.dat"], "[Setting]\r\nserial=6\r\n");
    EXPECT_FALSE(files.contains("list.inf"));
    EXPECT_EQ(files.size(), 8u) << "nothing staged stays behind";
    EXPECT_FALSE(QFileInfo(app + "notes.txt").isExecutable()) << "the manifest decides";
    EXPECT_FALSE(QFileInfo(app + "tada.wav").isExecutable());

    QProcess program;
    program.start(app + "Vorbix", {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.readAllStandardOutput(), "1.8.4\n");
}

// The run needs the manifest even when the list names no file: an empty list that the
// manifest does not name is a partial list.
TEST_F(UpdateSite, AllVacantListSucceedsOnlyWithAManifestThatSaysSo) {
    installOld();
    publish(PublishedRelease{});
    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(std::map<int, QString>{}), log));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", date + ": Update sucessful"}));
    EXPECT_FALSE(QFile::exists(app + "list.inf"));

    installOld();
    publish(PublishedRelease{.serial = 7, .files = Release184.files});
    log.clear();
    EXPECT_FALSE(runUpdate(namesOf(std::map<int, QString>{}), log));
    EXPECT_EQ(log, QStringList({date + ": Update started", date + ": Update failed"}));
}

// A correctly signed manifest that lists a name climbing out of the app folder: the
// name is still refused, though the site serves the file wherever the name leads.
TEST_F(UpdateSite, ClimbingNameInASignedManifestIsRefused) {
    installOld();
    const QByteArray escaped = "escaped";
    const PublishedRelease release{
        .files = {{0, {"../escaped.txt", escaped}}, {1, {"readme.txt", ReadmeV4}}}};
    publish(release);
    server.serveBytes("/serverstatus/escaped.txt", escaped);
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(release), log));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", "../escaped.txt downloading",
                                "ERROR: ../escaped.txt can not to be downloaded",
                                "readme.txt downloading", "readme.txt downloaded",
                                date + ": Update failed"}));
    EXPECT_FALSE(QFile::exists(root.filePath("escaped.txt")));
}

// --- key rotation through releases of vorbix_release ----------------------------------------

QByteArray releaseTool(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(VORBIX_APP_DIR "/vorbix_release"), args);
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput().trimmed();
}

TEST_F(UpdateSite, RotatedKeyRefusesReleasesOfTheOldOne) {
    const QString oldKey = root.filePath("old.key");
    const QString newKey = root.filePath("new.key");
    const QByteArray oldPublic = releaseTool({"keygen", oldKey});
    const QByteArray newPublic = releaseTool({"keygen", newKey});
    const QString site = root.filePath("site");
    const QString updateFolder = site + "/serverstatus/update";
    server.serveFolder(site);
    writeFile(app + "site.ini", "[Site]\nSiteBase=" + server.baseUrl().toUtf8() +
                                    "\nUpdatePublicKey=" + oldPublic + '\n');

    // Publishes one release with the given key and runs the updater of the app folder,
    // which trusts the key of its own site.ini, as the program does at its start.
    const auto publishAndUpdate = [&](const QString &keyFile, const QByteArray &version,
                                      const std::map<QString, QByteArray> &files) {
        const QString from = root.filePath("release-" + QString::fromUtf8(version));
        for (const auto &[name, bytes] : files)
            writeFile(from + '/' + name, bytes);
        releaseTool({"publish", "--key", keyFile, "--version", QString::fromUtf8(version), "--new1",
                     "a", "--new2", "b", "--from", from, "--to", updateFolder});
        writeFile(app + "version.inf", "[Setting]\nver=" + version + '\n');
        const SiteConfig config = SiteConfig::load(app + "site.ini");
        QStringList log;
        return runUpdate(update_files::readFileList(updateFolder + "/list.inf").names, log,
                         config.updatePublicKey);
    };

    // 1.8.4, signed with the old key, brings a site.ini that trusts the new one.
    QByteArray rotatedIni =
        "[Site]\nSiteBase=" + server.baseUrl().toUtf8() + "\nUpdatePublicKey=" + newPublic + '\n';
    ASSERT_TRUE(publishAndUpdate(oldKey, "1.8.4", {{"site.ini", rotatedIni}}));
    ASSERT_EQ(SiteConfig::load(app + "site.ini").updatePublicKey, QString::fromLatin1(newPublic));

    // From now on the old key is worth nothing, even with a higher serial.
    const auto before = filesBelow(app);
    EXPECT_FALSE(publishAndUpdate(oldKey, "1.8.5", {{"readme.txt", ReadmeV4}}));
    auto expected = before;
    expected["version.inf"] = "[Setting]\nver=1.8.5\n";
    EXPECT_EQ(filesBelow(app), expected);

    EXPECT_TRUE(publishAndUpdate(newKey, "1.8.6", {{"readme.txt", ReadmeV4}}));
    EXPECT_EQ(filesBelow(app).at("readme.txt"), ReadmeV4);
    EXPECT_EQ(filesBelow(app).at("release.dat"), "[Setting]\r\nserial=3\r\n");
}

} // namespace
} // namespace vorbix
