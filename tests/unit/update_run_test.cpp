// The update run against a real loopback server: the release's signed manifest must fit
// the app folder and the list, every download is bounded by size and time, and a
// refused or failed file leaves every file of the app folder byte-identical with nothing
// staged, there or in the temporary folder. A run killed for real at each of its moments
// is completed or undone by the next start. Also the log's time stamps and key rotation
// through releases that vorbix_release publishes.

#include "common/app_folder.h"
#include "common/download.h"
#include "common/signature.h"
#include "common/site_config.h"
#include "common/update_install.h"
#include "tests/support/file_tree.h"
#include "tests/support/signed_release.h"
#include "tests/support/test_http_server.h"
#include "updater/startup_check.h"
#include "updater/update_run.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

// Failures show texts and file contents as text.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
// Contents are cut to 80 bytes because some of the files compared here are 2 MiB long. GoogleTest
// finds the overload through the namespace of the argument's type, which is why it stands outside
// vorbix.
inline void PrintTo(const QByteArray &bytes, std::ostream *out) {
    *out << '"' << (bytes.size() > 80 ? bytes.left(80) + "..." : bytes).toStdString() << '"';
}

namespace vorbix {
namespace {

using testing::filesBelow;

using namespace std::chrono_literals;

struct StampCase {
    const char *label;
    const char *locale;
    QDateTime when;
    QString stamp;
};

class LogTimeStamp : public ::testing::TestWithParam<StampCase> {};

// The locale comes from the case and not from the machine, so the expected text is the same
// wherever the test runs.
TEST_P(LogTimeStamp, ShortDateBlankLongTimeOrTheDateAloneAtMidnight) {
    EXPECT_EQ(logTimeStamp(GetParam().when, QLocale(QString::fromLatin1(GetParam().locale))),
              GetParam().stamp);
}

// A fixed UTC time keeps the machine's own zone and its summer time out of the expected stamps.
QDateTime utc(int year, int month, int day, QTime time) {
    return QDateTime(QDate(year, month, day), time, QTimeZone::utc());
}

// Only a time of exactly midnight drops the time of day. One millisecond later it is shown,
// although it then reads 0:00:00, so the decision rests on the time itself and not on its printed
// form. The Catalan case expects a stamp without any time zone.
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
// The programs are real shell scripts, so a test can start the installed file and tell from its
// output which version it is.
const QByteArray ProgramV3 = "#!/bin/sh\necho 1.8.3\n";
const QByteArray ProgramV4 = "#!/bin/sh\necho 1.8.4\n";
// Both readme texts are 13 bytes long. Serving the old one in place of the new therefore passes
// any check of the size, and only a check of the content can refuse it.
const QByteArray ReadmeV3 = "Vorbix 1.8.3\n";
const QByteArray ReadmeV4 = "Vorbix 1.8.4\n";
const QByteArray BigCue = QByteArray(2 * 1024 * 1024, 'c');
// Midnight, so that the log's stamps are the date alone.
const QDateTime Now(QDate(2026, 3, 7), QTime(0, 0));

using test::PublishedRelease;
using test::ReleaseFile;

// The number before each file is its slot in list.inf, and the third value marks a file that has
// to be executable. Tests that install this release expect release.dat to hold serial 6
// afterwards.
const PublishedRelease Release184{.files = {{0, {"Vorbix", ProgramV4, true}},
                                            {1, {"readme.txt", ReadmeV4}},
                                            {2, {"tada.wav", BigCue}}}};
const PublishedRelease Release183{
    .version = "1.8.3",
    .serial = 6,
    .files = {{0, {"Vorbix", ProgramV3, true}}, {1, {"readme.txt", ReadmeV3}}}};

SlotNames namesOf(const std::map<int, QString> &listed) {
    SlotNames names;
    // Unused slots need the marker, because an untouched QString is empty and an empty name counts
    // as a file, not as a vacant slot.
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

// Missing parent folders are created, which tests also use to put a folder where a file is due:
// writing "tada.wav/kept" makes tada.wav a folder. The assertion leaves only this function, and
// the calling test goes on after it.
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
    // The old value is saved in the initializer list, before the body overwrites the variable. The
    // change holds for the whole process and for children started meanwhile, so an object should
    // live only as long as the run it surrounds.
    explicit PrivateTemp(const QString &folder)
        : before_(qgetenv("TMPDIR")) {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~PrivateTemp() { qputenv("TMPDIR", before_); }
    // A copy would put the old value back a second time, at the end of its own life, while the
    // first object may still be in use.
    PrivateTemp(const PrivateTemp &) = delete;
    PrivateTemp &operator=(const PrivateTemp &) = delete;

private:
    QByteArray before_;
};

class UpdateSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The separator belongs to the path, as names are appended to it with a plain +. The
        // temporary folder is only named here, and PrivateTemp creates it when a run begins.
        app = root.filePath("app") + '/';
        temp = root.filePath("temp");
        QDir().mkpath(app);
    }

    void publish(const PublishedRelease &release) {
        // The release is signed with the key of this test, whose public half runUpdate passes on
        // unless it is given another.
        test::serveSignedRelease(server, UpdateFolder, release, key);
    }

    // The app folder of a player who has 1.8.3 installed (serial 5) and whose client
    // has just found 1.8.4.
    void installOld(const QByteArray &version = "1.8.4") {
        writeFile(app + "Vorbix", ProgramV3);
        // Comparing bytes says nothing about permissions, so the program starts out executable and
        // tests can check that a refused or undone update leaves it so.
        QFile::setPermissions(app + "Vorbix", QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup);
        writeFile(app + "readme.txt", ReadmeV3);
        writeFile(app + "data.dat", "[Setting]\nfirst=false\n");
        // This is the threshold for every later serial: a release with 4 is refused, while 5 and 6
        // can be installed.
        writeFile(app + "release.dat", "[Setting]\r\nserial=5\r\n");
        writeFile(app + "update.dat", "[Setting]\nready=true\n");
        writeFile(app + "version.inf", "[Setting]\nver=" + version + "\n");
        // The list names no files because runUpdate gets the names as an argument. It is there so
        // that tests can see the run delete it.
        writeFile(app + "list.inf", "[Setting]\nok=true\n");
    }

    bool runUpdate(const SlotNames &names, QStringList &log, const QString &publicKey = QString(),
                   update_install::PhaseHook reached = {}) {
        PrivateTemp privateTemp(temp);
        UpdateRun run(
            {app, server.url(UpdateFolder), publicKey.isEmpty() ? trustedKey() : publicKey, pace,
             std::move(reached), builtSerial},
            [&log](const QString &line) { log << line; }, {}, [] { return Now; });
        const bool succeeded = run.run(names);
        lastReason = run.reason();
        return succeeded;
    }

    QString trustedKey() const { return QString::fromLatin1(signature::toHex(key.publicKey())); }

    // The log of a run over these names in which every one failed.
    static QStringList failedLog(const SlotNames &names) {
        const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
        QStringList lines{date + ": Update started"};
        for (const QString &name : names) {
            // A vacant slot writes no line, and every other one writes two, in slot order. Three
            // names thus give eight lines: the start, three pairs and the end.
            if (name != "N/A")
                lines << name + " downloading"
                      << "ERROR: " + name + " can not to be downloaded";
        }
        return lines << date + ": Update failed";
    }

    QTemporaryDir root;
    QStringList lastReason;  // of the last run
    quint64 builtSerial = 0; // of the updater under test
    QString app;             // with its trailing separator
    QString temp;            // the temporary folder during a run
    test::TestHttpServer server;
    // Each test makes its own key, so no private key has to be kept with the tests.
    signature::SigningKey key = signature::SigningKey::generate();
    // Fast enough for a test to see a drip end without waiting half a minute.
    DownloadLimits pace{.stall = 5s, .grace = 300ms, .minBytesPerSecond = 64 * 1024};
};

// --- attacks: each refused, the app folder as it was, nothing staged anywhere ------------

enum class Fault { None, Endless, Drip };

// Starting from a release that would be accepted, a case changes the signed manifest, the list,
// the announced version or what the server sends. The defaults stand for the accepted state, so a
// case only spells out its difference.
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
    // The record of a refused release (RefusalSaysWhy) is no file of the app's.
    auto after = filesBelow(app);
    after.erase("refused.dat");
    EXPECT_EQ(after, expectedFiles);
    EXPECT_TRUE(QFileInfo(app + "Vorbix").isExecutable());
    EXPECT_EQ(filesBelow(temp), (std::map<QString, QByteArray>{}));
}

// With a single file, a fault in it fails every name in the list, which is what failedLog()
// expects. In the release of three files the other two would still be logged as downloaded.
const PublishedRelease Release184OneFile{.files = {{0, {"tada.wav", BigCue}}}};

// Where several checks could refuse a release, the case is built to leave one. The older release
// under its own ver agrees with version.inf on 1.8.3, so its serial 3 against the installed 5 must
// refuse it. The list in other slots has the right names with slots 1 and 2 exchanged. The expired
// one ran out the day before Now, and the longer file has one byte more than was signed. An empty
// ver is a version too, and one that does not match.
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

// --- a release refused as a whole says why, and is remembered -----------------------------

struct RefusalCase {
    const char *label;
    PublishedRelease manifest;
    QByteArray versionInf; // what follows "ver=" in the app folder's version.inf
    QStringList reason;
    QByteArray remembered; // refused.dat afterwards; empty: none
};

class Refusal : public UpdateSite, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, SaysWhyAndIsRemembered) {
    const RefusalCase &c = GetParam();
    installOld(c.versionInf);
    publish(c.manifest);
    server.throttle(UpdateFolder + "tada.wav", 1); // a drip: the one failure of a file
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(c.manifest), log));
    EXPECT_EQ(lastReason, c.reason);
    const auto files = filesBelow(app);
    EXPECT_EQ(files.count("refused.dat") ? files.at("refused.dat") : QByteArray(), c.remembered);
    EXPECT_EQ(files.at("release.dat"), "[Setting]\r\nserial=5\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"older_serial",
                    PublishedRelease{.serial = 4, .files = Release184.files},
                    "1.8.4\nserial=4",
                    {"Vydání 1.8.4 (serial 4) je starší než nainstalované (serial 5).",
                     "Release 1.8.4 (serial 4) is older than the installed one (serial 5)."},
                    "[Setting]\r\nver=1.8.4\r\nserial=4\r\n"},
        RefusalCase{"expired",
                    PublishedRelease{.expires = "2026-03-06T00:00:00Z", .files = Release184.files},
                    "1.8.4\nserial=6",
                    {"Platnost vydání 1.8.4 vypršela.", "Release 1.8.4 has expired."},
                    "[Setting]\r\nver=1.8.4\r\nserial=6\r\n"},
        RefusalCase{"other_version",
                    Release184,
                    "1.8.5",
                    {"version.inf neodpovídá podepsanému vydání.",
                     "version.inf does not match the signed release."},
                    "[Setting]\r\nver=1.8.5\r\nserial=\r\n"},
        // A file that does not come is no refusal of the release: it is offered again.
        RefusalCase{"file_that_does_not_come", Release184OneFile, "1.8.4", {}, {}}),
    [](const ::testing::TestParamInfo<RefusalCase> &tested) { return tested.param.label; });

// The same serial again is a repair: it puts back what was damaged, and the files that
// are still right are not fetched again.
TEST_F(UpdateSite, SameSerialRepairsAndFetchesOnlyWhatChanged) {
    installOld();
    writeFile(app + "release.dat", "[Setting]\r\nserial=6\r\n");
    writeFile(app + "readme.txt", ReadmeV4);
    writeFile(app + "tada.wav", "damaged");
    publish(Release184);
    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(Release184), log));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(
        log, QStringList({date + ": Update started", "Vorbix downloading", "Vorbix downloaded",
                          "readme.txt downloading", "readme.txt downloaded", "tada.wav downloading",
                          "tada.wav downloaded", date + ": Update sucessful"}));
    EXPECT_EQ(server.hits(UpdateFolder + "readme.txt"), 0) << "already in place";
    EXPECT_EQ(server.hits(UpdateFolder + "Vorbix"), 1) << "its bytes differ";
    EXPECT_EQ(server.hits(UpdateFolder + "tada.wav"), 1);
    const auto files = filesBelow(app);
    EXPECT_EQ(files.at("tada.wav"), BigCue);
    EXPECT_EQ(files.at("readme.txt"), ReadmeV4);
    EXPECT_EQ(files.at("Vorbix"), ProgramV4);
}

// A file whose bytes are right but whose execute bit is not comes again, with its mode.
TEST_F(UpdateSite, RightBytesWithTheWrongModeComeAgain) {
    installOld();
    writeFile(app + "Vorbix", ProgramV4); // not executable now
    QFile::setPermissions(app + "Vorbix", QFile::ReadOwner | QFile::WriteOwner);
    publish(Release184);
    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(Release184), log));
    EXPECT_EQ(server.hits(UpdateFolder + "Vorbix"), 1);
    EXPECT_TRUE(QFileInfo(app + "Vorbix").isExecutable());
}

// release.dat, whatever became of it, never lets the floor fall below the programs' own
// serial (5 here): an older release stays refused, a newer one is installed and writes
// release.dat anew.
struct SerialFileCase {
    const char *label;
    void (*damage)(const QString &path);
};

class DamagedSerialFile : public UpdateSite,
                          public ::testing::WithParamInterface<SerialFileCase> {};

TEST_P(DamagedSerialFile, OlderStaysRefusedNewerIsInstalled) {
    builtSerial = 5;
    installOld();
    QFile::remove(app + "release.dat");
    GetParam().damage(app + "release.dat");
    const auto damaged = filesBelow(app);

    publish(PublishedRelease{.serial = 4, .files = Release184.files});
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(Release184), log));
    EXPECT_EQ(lastReason.value(1),
              "Release 1.8.4 (serial 4) is older than the installed one (serial 5).");
    auto afterRefusal = filesBelow(app);
    afterRefusal.erase("refused.dat");
    auto expected = damaged;
    expected.erase("list.inf");
    EXPECT_EQ(afterRefusal, expected);

    publish(PublishedRelease{.serial = 6, .files = Release184.files});
    EXPECT_TRUE(runUpdate(namesOf(Release184), log));
    EXPECT_FALSE(QFileInfo(app + "release.dat").isSymLink());
    const auto files = filesBelow(app);
    EXPECT_EQ(files.at("release.dat"), "[Setting]\r\nserial=6\r\n");
    EXPECT_EQ(files.at("tada.wav"), BigCue);
    EXPECT_FALSE(files.count("refused.dat")) << "an installed release is refused no more";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSerialFile,
    ::testing::Values(SerialFileCase{"missing",
                                     [](const QString &) {
                                     }},
                      SerialFileCase{"empty",
                                     [](const QString &path) {
                                         writeFile(path, "");
                                     }},
                      SerialFileCase{"folder",
                                     [](const QString &path) {
                                         writeFile(path + "/x", "x");
                                     }},
                      SerialFileCase{"dangling_link",
                                     [](const QString &path) {
                                         QFile::link(path + ".gone", path);
                                     }},
                      SerialFileCase{"malformed",
                                     [](const QString &path) {
                                         writeFile(path, "[Setting]\nserial=six\n");
                                     }},
                      SerialFileCase{"lower_than_the_build",
                                     [](const QString &path) {
                                         writeFile(path, "[Setting]\r\nserial=2\r\n");
                                     }}),
    [](const ::testing::TestParamInfo<SerialFileCase> &tested) { return tested.param.label; });

// --- one slot fails: its line says which, and no file of the release is put in place -------

const PublishedRelease ReleaseOfTwo{
    .files = {{0, {"Vorbix", ProgramV4, true}}, {1, {"readme.txt", ReadmeV4}}}};

// The manifest itself is acceptable in these cases and one slot goes wrong, so the expected log is
// written out line by line instead of being derived from the names.
struct SlotFaultCase {
    const char *label;
    PublishedRelease release;
    QStringList log;                              // "%d" stands for the date of the time stamps
    std::map<QByteArray, QByteArray> served = {}; // other bytes for these names
    std::map<QByteArray, int> status = {};        // other answers for these names
    void (*prepare)(const QString &app, const QString &root) = nullptr;
};

class SlotFault : public UpdateSite, public ::testing::WithParamInterface<SlotFaultCase> {};

TEST_P(SlotFault, LeavesEveryFileAsItWas) {
    const SlotFaultCase &c = GetParam();
    installOld();
    // The obstacle has to be set up after the old installation and before the snapshot, so that it
    // belongs to the state that must remain.
    if (c.prepare)
        c.prepare(app, root.path());
    publish(c.release);
    for (const auto &[name, bytes] : c.served)
        server.serveBytes(UpdateFolder + name, bytes);
    for (const auto &[name, status] : c.status)
        server.failWith(UpdateFolder + name, status);
    auto expected = filesBelow(app);
    expected.erase("list.inf");

    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(c.release), log));

    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    // replaceInStrings changes the list it is called on, and the case is const, so it works on a
    // copy.
    EXPECT_EQ(log, QStringList(c.log).replaceInStrings("%d", date));
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_TRUE(QFileInfo(app + "Vorbix").isExecutable());
    // An empty staging folder would not show up in the comparison of files above.
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
    EXPECT_EQ(filesBelow(temp), (std::map<QString, QByteArray>{}));
    // Only the case with the linked folder creates "elsewhere". A file in it would mean that the
    // update had written through the link to a place outside the app folder.
    EXPECT_EQ(filesBelow(root.filePath("elsewhere")), (std::map<QString, QByteArray>{}));
}

// "downloaded" is logged for the first file although the update fails and the old program stays.
// The line tells that the file has arrived, not that it was put in place.
const QStringList ReadmeFails{"%d: Update started",
                              "Vorbix downloading",
                              "Vorbix downloaded",
                              "readme.txt downloading",
                              "ERROR: readme.txt can not to be downloaded",
                              "%d: Update failed"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SlotFault,
    ::testing::Values(
        SlotFaultCase{
            "second_of_two_withheld", ReleaseOfTwo, ReadmeFails, {}, {{"readme.txt", 404}}},
        SlotFaultCase{"first_of_two_failing",
                      ReleaseOfTwo,
                      {"%d: Update started", "Vorbix downloading",
                       "ERROR: Vorbix can not to be downloaded", "readme.txt downloading",
                       "readme.txt downloaded", "%d: Update failed"},
                      {},
                      {{"Vorbix", 500}}},
        SlotFaultCase{"shorter_than_signed", ReleaseOfTwo, ReadmeFails, {{"readme.txt", "Vorbix"}}},
        SlotFaultCase{"other_bytes_of_the_signed_size",
                      ReleaseOfTwo,
                      ReadmeFails,
                      {{"readme.txt", ReadmeV3}}},
        SlotFaultCase{"reserved_name_though_signed",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {"DATA.DAT", "[Setting]\nfirst=true\n"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "DATA.DAT downloading", "ERROR: DATA.DAT can not to be downloaded",
                       "%d: Update failed"}},
        // Another spelling of a reserved name is no way past the check, wherever a server
        // answers for it.
        SlotFaultCase{"settings_after_a_dot_part_though_signed",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {"./data.dat", "[Setting]\nfirst=true\n"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "./data.dat downloading", "ERROR: ./data.dat can not to be downloaded",
                       "%d: Update failed"},
                      {{"data.dat", "[Setting]\nfirst=true\n"}}},
        // Refused before its bytes are looked at: bytes in place under a name that climbs
        // out do not make the slot count as done.
        SlotFaultCase{"in_place_outside_the_app_folder_though_signed",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {"../outside.txt", "outside"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "../outside.txt downloading",
                       "ERROR: ../outside.txt can not to be downloaded", "%d: Update failed"},
                      {},
                      {},
                      [](const QString &app, const QString &) {
                          writeFile(app + "../outside.txt", "outside");
                      }},
        SlotFaultCase{"settings_after_a_backslash_dot_part_though_signed",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {".\\data.dat", "[Setting]\nfirst=true\n"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       ".\\data.dat downloading", "ERROR: .\\data.dat can not to be downloaded",
                       "%d: Update failed"}},
        SlotFaultCase{"staging_area_though_signed",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {".vorbix-staging/journal", "forged"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       ".vorbix-staging/journal downloading",
                       "ERROR: .vorbix-staging/journal can not to be downloaded",
                       "%d: Update failed"}},
        // The separators would forge a line of the log; they show as U+FFFD instead.
        SlotFaultCase{"separators_in_a_name",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {"a\u2028ERROR: b\u2029c", "x"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "a\uFFFDERROR: b\uFFFDc downloading",
                       "ERROR: a\uFFFDERROR: b\uFFFDc can not to be downloaded",
                       "%d: Update failed"}},
        SlotFaultCase{"folder_where_the_file_goes",
                      PublishedRelease{
                          .files = {{0, {"Vorbix", ProgramV4, true}}, {1, {"notes.txt", "notes"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "notes.txt downloading", "ERROR: notes.txt can not to be downloaded",
                       "%d: Update failed"},
                      {},
                      {},
                      [](const QString &app, const QString &) {
                          writeFile(app + "notes.txt/kept", "kept");
                      }},
        SlotFaultCase{"file_where_a_folder_goes",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {"readme.txt/more.txt", "more"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "readme.txt/more.txt downloading",
                       "ERROR: readme.txt/more.txt can not to be downloaded", "%d: Update failed"}},
        SlotFaultCase{"folder_linked_out_of_the_app_folder",
                      PublishedRelease{.files = {{0, {"Vorbix", ProgramV4, true}},
                                                 {1, {"maps/new/x.bsp", "x"}}}},
                      {"%d: Update started", "Vorbix downloading", "Vorbix downloaded",
                       "maps/new/x.bsp downloading",
                       "ERROR: maps/new/x.bsp can not to be downloaded", "%d: Update failed"},
                      {},
                      {},
                      [](const QString &app, const QString &root) {
                          QDir().mkpath(root + "/elsewhere");
                          QFile::link(root + "/elsewhere", app + "maps");
                      }}),
    [](const ::testing::TestParamInfo<SlotFaultCase> &tested) { return tested.param.label; });

// --- a run killed for real at each moment, then the next start of either program --------

const PublishedRelease ReleaseToKill{.files = {{0, {"Vorbix", ProgramV4, true}},
                                               {1, {"readme.txt", ReadmeV4}},
                                               {2, {"maps/de/dust.bsp", "map"}},
                                               {3, {"tada.wav", BigCue}}}};

// The last field tells which of the two whole states the next start must reach. A mixture of old
// and new files is never accepted.
struct KillCase {
    const char *label;
    const char *phase;
    int count; // killed when the phase is reached this many times
    bool completed;
};

// An app folder with 1.8.3 and its key, a site with ReleaseToKill, and a run of its own
// process to kill.
class KilledRunSite : public UpdateSite {
protected:
    void SetUp() override {
        // The base class comes first, since it sets the path of the app folder and creates it.
        UpdateSite::SetUp();
        installOld();
        // Replaces the list from installOld(), because the child process takes its names from this
        // file and not from an argument.
        writeFile(app + "list.inf", "[Setting]\nfile0=Vorbix\nfile1=readme.txt\n"
                                    "file2=maps/de/dust.bsp\nfile3=tada.wav\nok=true\n");
        publish(ReleaseToKill);
        // Both states keep list.inf: the killed run does not get as far as deleting it, and the
        // recovery leaves it alone. The installed state differs from the old one in the four files
        // and in the serial, which goes from 5 to 6.
        before = filesBelow(app);
        installed = before;
        installed["Vorbix"] = ProgramV4;
        installed["readme.txt"] = ReadmeV4;
        installed["maps/de/dust.bsp"] = "map";
        installed["tada.wav"] = BigCue;
        installed["release.dat"] = "[Setting]\r\nserial=6\r\n";
    }

    // The key of the app folder, which a killed run's journal must be signed with.
    void installOld() {
        UpdateSite::installOld();
        writeFile(app + "site.ini", "[Site]\nUpdatePublicKey=" + trustedKey().toUtf8() + '\n');
    }

    void killAt(const char *phase, int count) {
        // The run needs a process of its own, as SIGKILL ends it on the spot without destructors
        // or any other cleanup and would take the tests along.
        QProcess child;
        child.start(VORBIX_UPDATE_RUN_CHILD, {"run", app, server.url(UpdateFolder), trustedKey(),
                                              phase, QString::number(count)});
        ASSERT_TRUE(child.waitForFinished(60000));
        // A run that ends by itself, because the phase was reached fewer times than asked for,
        // exits normally and fails here instead of passing as an interrupted one.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run was not killed";
    }

    std::map<QString, QByteArray> before, installed;
};

class KilledRun : public KilledRunSite, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledRun, NextStartCompletesOrUndoesIt) {
    const KillCase &c = GetParam();
    killAt(c.phase, c.count);
    ASSERT_TRUE(QFileInfo::exists(app + ".vorbix-staging")) << "killed before anything was staged";

    // The recovery gets nothing but the folder, so it has to manage with what the killed run left
    // in the staging area and cannot ask the site again.
    update_install::completeInterruptedUpdate(app);

    EXPECT_EQ(filesBelow(app), c.completed ? installed : before);
    EXPECT_EQ(QFileInfo(app + "Vorbix").isExecutable(), true);
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

// The journal is the turning point. Before it is written, even with all four files staged, the
// next start throws the work away. Once it exists the update is completed, whether none, one or
// three of the four files were in place at the kill.
INSTANTIATE_TEST_SUITE_P(
    Cases, KilledRun,
    ::testing::Values(KillCase{"during_downloads", "FileStaged", 2, false},
                      KillCase{"all_staged_nothing_placed", "AllStaged", 1, false},
                      KillCase{"journal_written", "Journaled", 1, true},
                      KillCase{"first_file_in_place", "FilePlaced", 1, true},
                      KillCase{"three_of_four_in_place", "FilePlaced", 3, true}),
    [](const ::testing::TestParamInfo<KillCase> &tested) { return tested.param.label; });

// The killed run cannot be completed (a folder now stands where a file goes): the next
// start puts every file back instead. The serial stays, so no older release comes back.
TEST_F(KilledRun, ThatCannotBeCompletedIsUndone) {
    killAt("FilePlaced", 1);
    // This needs tada.wav to be still missing, because a folder cannot be created where a file
    // stands. The kill after the first placed file leaves that room, and the journal already
    // exists, so the recovery first has reason to complete the update.
    writeFile(app + "tada.wav/kept", "kept");

    update_install::completeInterruptedUpdate(app);

    auto expected = before;
    expected["tada.wav/kept"] = "kept";
    expected["release.dat"] = "[Setting]\r\nserial=6\r\n";
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_TRUE(QFileInfo(app + "Vorbix").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

// A file that cannot be put in place once all are staged (a folder appeared where it
// goes): the files already in place go back, and its ERROR line, in place of its
// "downloaded" line, says which one failed.
TEST_F(UpdateSite, FileThatCannotBePutInPlaceTakesTheOthersBack) {
    installOld();
    publish(ReleaseToKill);
    auto expected = filesBelow(app);
    expected.erase("list.inf");
    expected["tada.wav/kept"] = "kept";
    expected["release.dat"] = "[Setting]\r\nserial=6\r\n";
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(ReleaseToKill), log, {}, [this](update_install::Phase phase) {
        if (phase == update_install::Phase::Journaled)
            writeFile(app + "tada.wav/kept", "kept");
    }));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log,
              QStringList({date + ": Update started", "Vorbix downloading", "Vorbix downloaded",
                           "readme.txt downloading", "readme.txt downloaded",
                           "maps/de/dust.bsp downloading", "maps/de/dust.bsp downloaded",
                           "tada.wav downloading", "ERROR: tada.wav can not to be downloaded",
                           date + ": Update failed"}));
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_TRUE(QFileInfo(app + "Vorbix").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

// The updater's own start finishes a killed run too, and a new run goes on from there.
TEST_F(KilledRun, UpdaterStartCompletesItAndRunsAgain) {
    killAt("FilePlaced", 2);
    writeFile(app + "update.dat", "[Setting]\nready=true\n");
    // The list has the same bytes as the one from SetUp, so the check may fetch it anew and the
    // folder still equals the installed state.
    server.serveBytes(UpdateFolder + "list.inf",
                      "[Setting]\nfile0=Vorbix\nfile1=readme.txt\n"
                      "file2=maps/de/dust.bsp\nfile3=tada.wav\nok=true\n");
    const StartupCheck found = checkPendingUpdate(app, server.url(UpdateFolder));
    ASSERT_EQ(found.outcome, StartupOutcome::Ready);
    EXPECT_EQ(filesBelow(app), installed);

    QStringList log;
    // The release now has the same serial as the installed one, 6, and is accepted again, because
    // only a lower serial is refused.
    EXPECT_TRUE(runUpdate(found.names, log));
    // The finished run has deleted the list that the check had fetched.
    installed.erase("list.inf");
    EXPECT_EQ(filesBelow(app), installed);
}

// --- the update lock: only a living program holds it ----------------------------------------

// A lock file that no living program holds, whatever it says, is stale: the run goes on,
// and so does the recovery of a killed run.
struct StaleLockCase {
    const char *label;
    QByteArray content;
};

class StaleLock : public KilledRunSite, public ::testing::WithParamInterface<StaleLockCase> {};

TEST_P(StaleLock, NeitherBlocksARunNorTheRecoveryOfAKilledOne) {
    killAt("FilePlaced", 1);
    writeFile(app + ".vorbix-staging.lock", GetParam().content);
    update_install::completeInterruptedUpdate(app);
    EXPECT_EQ(filesBelow(app), installed);

    writeFile(app + ".vorbix-staging.lock", GetParam().content);
    writeFile(app + "readme.txt", "damaged");
    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(ReleaseToKill), log)) << log.join('\n').toStdString();
    EXPECT_EQ(filesBelow(app).at("readme.txt"), ReadmeV4);
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleLock,
    ::testing::Values(StaleLockCase{"empty", ""}, StaleLockCase{"garbage", "\x01\x02 not a lock"},
                      // A process that has ended (pid_max is at most 4194304).
                      StaleLockCase{"process_gone", "4194305\nvorbix_update\nsomewhere\n"},
                      // A living process that is not ours (this test) and holds no lock.
                      StaleLockCase{"living_process_without_the_lock",
                                    QByteArray::number(qint64(::getpid())) +
                                        "\nvorbix_update\n\n"}),
    [](const ::testing::TestParamInfo<StaleLockCase> &tested) { return tested.param.label; });

// A lock that a living program holds stops the run, which says so, and changes nothing.
TEST_F(UpdateSite, LockOfALivingProgramStopsTheRunWithItsReason) {
    installOld();
    publish(Release184);
    QLockFile held(app + ".vorbix-staging.lock");
    ASSERT_TRUE(held.tryLock(0));
    auto expected = filesBelow(app);
    expected.erase("list.inf");
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(Release184), log));
    EXPECT_EQ(lastReason, QStringList({"Složku právě aktualizuje jiný program.",
                                       "Another program is updating this folder."}));
    EXPECT_EQ(filesBelow(app), expected);
}

// --- a journal counts only as far as a signed manifest beside it covers it ----------------

struct PlantedJournalCase {
    const char *label;
    QByteArray journal;
    bool withManifest; // the genuine signed manifest of ReleaseToKill beside it
};

class PlantedJournal : public KilledRunSite,
                       public ::testing::WithParamInterface<PlantedJournalCase> {};

TEST_P(PlantedJournal, InstallsNothingAndRaisesNoSerial) {
    const PlantedJournalCase &c = GetParam();
    writeFile(app + ".vorbix-staging/journal", c.journal);
    writeFile(app + ".vorbix-staging/new1", "planted readme");
    if (c.withManifest) {
        const QByteArray text = test::manifestText(ReleaseToKill);
        writeFile(app + ".vorbix-staging/release.manifest", text);
        writeFile(app + ".vorbix-staging/release.manifest.sig",
                  signature::toHex(key.sign(text)) + '\n');
    }
    update_install::completeInterruptedUpdate(app);
    EXPECT_EQ(filesBelow(app), before);
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedJournal,
    ::testing::Values(PlantedJournalCase{"without_a_manifest",
                                         "Vorbix update journal 1\nserial=999999999999999998\n"
                                         "direction=forward\nfile1=readme.txt\n",
                                         false},
                      PlantedJournalCase{"with_another_serial",
                                         "Vorbix update journal 1\nserial=999999999999999998\n"
                                         "direction=forward\nfile1=readme.txt\n",
                                         true},
                      // The right serial and slot, but not the bytes that the manifest lists.
                      PlantedJournalCase{"with_other_bytes",
                                         "Vorbix update journal 1\nserial=6\ndirection=forward\n"
                                         "file1=readme.txt\n",
                                         true},
                      PlantedJournalCase{"with_a_name_the_manifest_has_not",
                                         "Vorbix update journal 1\nserial=6\ndirection=forward\n"
                                         "file1=evil.sh\n",
                                         true}),
    [](const ::testing::TestParamInfo<PlantedJournalCase> &tested) { return tested.param.label; });

// --- the disk fills up while files are put in place ------------------------------------

// A tmpfs of its own as the app folder (only as root): when no file or folder can be made
// any more, the journal cannot say that the run goes back, but every replaced file goes
// back all the same, at once.
TEST_F(UpdateSite, FullDiskWhilePlacingPutsEveryFileBack) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString disk = root.filePath("disk");
    QDir().mkpath(disk);
    QProcess mount;
    mount.start("mount", {"-t", "tmpfs", "-o", "size=16m,nr_inodes=64", "tmpfs", disk});
    if (!mount.waitForFinished() || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const auto unmount = qScopeGuard([&disk] { QProcess::execute("umount", {"-l", disk}); });
    app = disk + '/';
    installOld();
    publish(ReleaseToKill);
    auto expected = filesBelow(app);
    expected.erase("list.inf");
    QStringList log;
    // Once the first file is in place.
    EXPECT_FALSE(runUpdate(namesOf(ReleaseToKill), log, {}, [this](update_install::Phase phase) {
        if (phase != update_install::Phase::FilePlaced || QFileInfo::exists(app + "filler"))
            return;
        QDir().mkpath(app + "filler");
        for (int i = 0; QFile(app + "filler/" + QString::number(i)).open(QIODevice::WriteOnly);)
            ++i; // until no inode is left
    }));
    QDir(app + "filler").removeRecursively();
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", "Vorbix downloading",
                                "Vorbix downloaded", "readme.txt downloading",
                                "readme.txt downloaded", "maps/de/dust.bsp downloading",
                                "ERROR: maps/de/dust.bsp can not to be downloaded",
                                "tada.wav downloading", "tada.wav downloaded",
                                date + ": Update failed"}));
    expected["release.dat"] = "[Setting]\r\nserial=6\r\n"; // kept: no older release comes back
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

// A start-up check killed while list.inf comes leaves its partial download; the next
// start removes it.
TEST_F(UpdateSite, PartialListOfAKilledCheckIsRemoved) {
    writeFile(app + "update.dat", "[Setting]\nready=true\n");
    server.serveBytes(UpdateFolder + "list.inf", "[Setting]\nfile0=N/A\nok=true\n");
    // The answer stops after 10 bytes, which leaves the check waiting in the middle of the file
    // until it is killed.
    server.stallAfter(UpdateFolder + "list.inf", 10);
    QProcess child;
    child.start(VORBIX_UPDATE_RUN_CHILD, {"check", app, server.url(UpdateFolder)});
    // The middle of the partial file's name is not known in advance, hence the pattern. The folder
    // is read again at every call, so the loop below sees the file as soon as it appears.
    const auto partial = [this] {
        return QDir(app).entryList({"list.inf.*.part"}, QDir::Files | QDir::Hidden);
    };
    // Waits up to 200 times 50 ms, ten seconds in all, and goes on at once when the file is there.
    for (int tries = 0; tries < 200 && partial().isEmpty(); ++tries)
        QThread::msleep(50);
    ASSERT_EQ(partial().size(), 1) << "the list never began to come";
    child.kill();
    // The child has to be gone before the next check starts, or two processes would work in the
    // folder at the same time.
    ASSERT_TRUE(child.waitForFinished(10000));

    server.clearFault(UpdateFolder + "list.inf");
    EXPECT_EQ(checkPendingUpdate(app, server.url(UpdateFolder)).outcome, StartupOutcome::Ready);
    // The comparison covers the whole folder, so a partial download that stayed behind would show
    // up as a third file.
    EXPECT_EQ(filesBelow(app),
              (std::map<QString, QByteArray>{{"list.inf", "[Setting]\nfile0=N/A\nok=true\n"},
                                             {"update.dat", "[Setting]\nready=true\n"}}));
}

// Without version.inf the manifest's own version applies; its serial must still not be
// lower than the installed one (5).
struct MissingVersionCase {
    const char *label;
    int serial;
    bool installs;
    QByteArray serialFile; // release.dat afterwards
};

class MissingVersionFile : public UpdateSite,
                           public ::testing::WithParamInterface<MissingVersionCase> {};

TEST_P(MissingVersionFile, TheManifestsVersionAndSerialApply) {
    const MissingVersionCase &c = GetParam();
    installOld();
    QFile::remove(app + "version.inf");
    // Only the serial differs between the cases, so it alone decides between installing and
    // refusing.
    publish(PublishedRelease{.serial = c.serial, .files = Release184.files});
    QStringList log;
    EXPECT_EQ(runUpdate(namesOf(Release184), log), c.installs);
    const auto files = filesBelow(app);
    EXPECT_EQ(files.at("readme.txt"), c.installs ? ReadmeV4 : ReadmeV3);
    EXPECT_EQ(files.at("Vorbix"), c.installs ? ProgramV4 : ProgramV3);
    EXPECT_EQ(files.at("release.dat"), c.serialFile);
    // The update works without version.inf and does not create one either.
    EXPECT_FALSE(files.contains("version.inf"));
}

// The installed serial is 5, so 6 and 5 itself are accepted and 4 is refused. The refused release
// leaves the 5 in release.dat, so a failed attempt does not lower the threshold.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingVersionFile,
    ::testing::Values(MissingVersionCase{"newer", 6, true, "[Setting]\r\nserial=6\r\n"},
                      MissingVersionCase{"same", 5, true, "[Setting]\r\nserial=5\r\n"},
                      MissingVersionCase{"older", 4, false, "[Setting]\r\nserial=5\r\n"}),
    [](const ::testing::TestParamInfo<MissingVersionCase> &tested) { return tested.param.label; });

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
    // DownloadToAppFolder is given a bare file name, so the folder has to be set beforehand.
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
                                        // The counter lies beside the update folder, so
                                        // ".../serverstatus/update/" turns into
                                        // ".../serverstatus/statistic/pocet.inc". The copy is
                                        // needed because replace() changes the string it is called
                                        // on.
                                        return DownloadToAppFolder(
                                            QString(url).replace("update/", "statistic/pocet.inc"),
                                            "statistic.inf");
                                    },
                                    "statistic.inf"}),
    [](const ::testing::TestParamInfo<SmallFileCase> &tested) { return tested.param.label; });

TEST_F(UpdateSite, DrippingListEndsTheStartupCheck) {
    writeFile(app + "update.dat", "[Setting]\nready=true\n");
    // The 8000 blanks make the answer long enough that it cannot be complete before the limits in
    // pace are applied. The section after them is valid, so the slow transfer is the only reason
    // to fail.
    server.serveBytes(UpdateFolder + "list.inf", QByteArray(8000, ' ') + "[Setting]\nok=true\n");
    server.throttle(UpdateFolder + "list.inf", 1);
    EXPECT_EQ(checkPendingUpdate(app, server.url(UpdateFolder), pace).outcome,
              StartupOutcome::ListUnreachable);
    EXPECT_FALSE(QFile::exists(app + "list.inf"));
}

// --- what an accepted release does ----------------------------------------------------------

// A name of 255 characters: the longest a file system takes, which the staged copy
// must not make longer.
const QByteArray LongestName(255, 'n');

TEST_F(UpdateSite, AcceptedReleaseReplacesItsFilesRecordsItsSerialAndItsProgramRuns) {
    installOld();
    // The shared release is a constant, so the extra files go into a copy.
    PublishedRelease release = Release184;
    release.files[3] = {"notes.txt", "no longer executable"};
    release.files[4] = {"maps/de/dust.bsp", "a map in a folder the release adds"};
    release.files[5] = {LongestName, "long"};
    writeFile(app + "notes.txt", "old notes");
    // The old notes.txt is executable and the release lists it without that mark, so the bit has
    // to disappear. An update that kept the old permissions would fail the check below.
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
                           "notes.txt downloaded", "maps/de/dust.bsp downloading",
                           "maps/de/dust.bsp downloaded", LongestName + " downloading",
                           LongestName + " downloaded", date + ": Update sucessful"}));
    auto files = filesBelow(app);
    EXPECT_EQ(files["Vorbix"], ProgramV4);
    EXPECT_EQ(files["readme.txt"], ReadmeV4);
    EXPECT_EQ(files["tada.wav"], BigCue);
    EXPECT_EQ(files["release.dat"], "[Setting]\r\nserial=6\r\n");
    EXPECT_FALSE(files.contains("list.inf"));
    EXPECT_EQ(files["maps/de/dust.bsp"], "a map in a folder the release adds");
    EXPECT_EQ(files[LongestName], "long");
    // Six files remain from the old installation once list.inf is gone, and notes.txt, tada.wav,
    // the map and the file with the long name make ten.
    EXPECT_EQ(files.size(), 10u) << "nothing staged stays behind";
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
    EXPECT_FALSE(QFileInfo(app + "notes.txt").isExecutable()) << "the manifest decides";
    EXPECT_FALSE(QFileInfo(app + "tada.wav").isExecutable());

    QProcess program;
    // Starting the installed file proves both its content and its execute permission, since the
    // system refuses to start a script without that bit.
    program.start(app + "Vorbix", {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.readAllStandardOutput(), "1.8.4\n");
}

// A list without any name is a run with nothing to do: it needs no manifest (the site's
// lists other files) and changes nothing but deleting list.inf.
TEST_F(UpdateSite, AllVacantListSucceedsAndReplacesNothing) {
    installOld();
    // The site offers a newer release with serial 7, so an update that fetched the manifest anyway
    // would have something to act on. The hit count at the end shows that it was not requested.
    publish(PublishedRelease{.serial = 7, .files = Release184.files});
    auto expected = filesBelow(app);
    expected.erase("list.inf");
    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(std::map<int, QString>{}), log));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", date + ": Update sucessful"}));
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_EQ(server.hits(UpdateFolder + "release.manifest"), 0);
}

// A correctly signed manifest that lists a name climbing out of the app folder: the
// name is still refused, though the site serves the file wherever the name leads.
TEST_F(UpdateSite, ClimbingNameInASignedManifestIsRefused) {
    installOld();
    const QByteArray escaped = "escaped";
    const PublishedRelease release{
        .files = {{0, {"../escaped.txt", escaped}}, {1, {"readme.txt", ReadmeV4}}}};
    publish(release);
    // The name, appended to the update folder's address, leads to this path. The file is served
    // there so that the refusal cannot be mistaken for a download that was not found.
    server.serveBytes("/serverstatus/escaped.txt", escaped);
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(release), log));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", "../escaped.txt downloading",
                                "ERROR: ../escaped.txt can not to be downloaded",
                                "readme.txt downloading", "readme.txt downloaded",
                                date + ": Update failed"}));
    // This is where "../escaped.txt" leads from the app folder, one level up in the test's root.
    EXPECT_FALSE(QFile::exists(root.filePath("escaped.txt")));
}

// --- key rotation through releases of vorbix_release ----------------------------------------

QByteArray releaseTool(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(VORBIX_APP_DIR "/vorbix_release"), args);
    // Failures are only recorded here, because the fatal assertions of GoogleTest need a function
    // that returns void. The output is trimmed so that the public key printed by keygen can be put
    // straight into a line of site.ini.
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
        test::writeFakeClient(from, version);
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
    expected["refused.dat"] = "[Setting]\r\nver=1.8.5\r\nserial=\r\n";
    EXPECT_EQ(filesBelow(app), expected);

    EXPECT_TRUE(publishAndUpdate(newKey, "1.8.6", {{"readme.txt", ReadmeV4}}));
    EXPECT_EQ(filesBelow(app).at("readme.txt"), ReadmeV4);
    EXPECT_EQ(filesBelow(app).at("release.dat"), "[Setting]\r\nserial=3\r\n");
}

// --- patches: a file comes through its patch when the file in place is its base -----------

// The cue a player has, and the release's, with one line of it changed.
const QByteArray CueV3 = BigCue;
QByteArray changedCue(char mark) {
    QByteArray cue = BigCue;
    cue.replace(1000000, 22, QByteArray("cue17=sounds/tada.wav") + mark);
    return cue;
}
const QByteArray CueV4 = changedCue('\n');
const PublishedRelease CueRelease{.files = {{0, {"tada.wav", CueV4}}}};

enum class PatchFault {
    None,
    BaseDiffers,   // the player's file is not the patch's base
    NoList,        // the site has no patch list
    OtherKey,      // the list is signed with another key
    OtherManifest, // the list is bound to another release's manifest
    PatchMissing,  // the patch cannot be fetched
    PatchCorrupt,  // the patch's bytes are not the listed ones
    WrongResult,   // the listed patch gives other bytes than the manifest lists
    NotSmaller,    // the patch is listed no smaller than the file
};

struct PatchCase {
    const char *label;
    PatchFault fault;
    int patchHits; // requests for the patch
    int fileHits;  // requests for the whole file
};

class PatchedUpdate : public UpdateSite, public ::testing::WithParamInterface<PatchCase> {};

QByteArray patchOf(const QByteArray &base, const QByteArray &result) {
    return test::zstdPatch(base, result);
}

// Whatever is wrong with a patch, the file comes whole: the run succeeds with the
// release's bytes and the log is that of any run.
TEST_P(PatchedUpdate, TakesThePatchOrTheWholeFile) {
    const PatchCase &c = GetParam();
    installOld();
    writeFile(app + "tada.wav", c.fault == PatchFault::BaseDiffers ? changedCue('!') : CueV3);
    publish(CueRelease);
    test::PublishedPatch patch{CueV3, CueV4, patchOf(CueV3, CueV4)};
    if (c.fault == PatchFault::WrongResult)
        patch.bytes = patchOf(CueV3, changedCue('?'));
    if (c.fault == PatchFault::NotSmaller)
        patch.listedSize = CueV4.size();
    PublishedRelease listedFor = CueRelease;
    if (c.fault == PatchFault::OtherManifest)
        listedFor.version = "1.8.5";
    const signature::SigningKey otherKey = signature::SigningKey::generate();
    if (c.fault != PatchFault::NoList)
        test::servePatches(server, UpdateFolder, listedFor, {patch},
                           c.fault == PatchFault::OtherKey ? otherKey : key);
    const QByteArray patchUrl = UpdateFolder + test::patchPath(patch);
    if (c.fault == PatchFault::PatchMissing)
        server.failWith(patchUrl, 404);
    if (c.fault == PatchFault::PatchCorrupt)
        server.serveBytes(patchUrl, patchOf(CueV3, changedCue('?')));

    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(CueRelease), log));
    const QString date = QLocale::system().toString(Now.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", "tada.wav downloading",
                                "tada.wav downloaded", date + ": Update sucessful"}));
    EXPECT_EQ(server.hits(patchUrl), c.patchHits);
    EXPECT_EQ(server.hits(UpdateFolder + "tada.wav"), c.fileHits);
    EXPECT_EQ(filesBelow(app).at("tada.wav"), CueV4);
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
    EXPECT_EQ(filesBelow(temp), (std::map<QString, QByteArray>{}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchedUpdate,
    ::testing::Values(PatchCase{"patch", PatchFault::None, 1, 0},
                      PatchCase{"base_differs", PatchFault::BaseDiffers, 0, 1},
                      PatchCase{"no_list", PatchFault::NoList, 0, 1},
                      PatchCase{"list_of_another_key", PatchFault::OtherKey, 0, 1},
                      PatchCase{"list_of_another_manifest", PatchFault::OtherManifest, 0, 1},
                      PatchCase{"patch_missing", PatchFault::PatchMissing, 1, 1},
                      PatchCase{"patch_corrupt", PatchFault::PatchCorrupt, 1, 1},
                      PatchCase{"patch_gives_other_bytes", PatchFault::WrongResult, 1, 1},
                      PatchCase{"patch_not_smaller", PatchFault::NotSmaller, 0, 1}),
    [](const ::testing::TestParamInfo<PatchCase> &tested) { return tested.param.label; });

// A player two releases behind has the base of the older patch: that one comes, even where
// the patch from the other release's file of the same size is listed as smaller.
TEST_F(UpdateSite, PlayerSeveralReleasesBehindGetsThePatchFromTheirFile) {
    installOld();
    const QByteArray cueV2 = changedCue('2');
    writeFile(app + "tada.wav", cueV2);
    publish(CueRelease);
    const std::vector<test::PublishedPatch> patches{
        {CueV3, CueV4, test::zstdPatch(CueV3, CueV4), 1},
        {cueV2, CueV4, test::zstdPatch(cueV2, CueV4)}};
    test::servePatches(server, UpdateFolder, CueRelease, patches, key);
    QStringList log;
    EXPECT_TRUE(runUpdate(namesOf(CueRelease), log));
    EXPECT_EQ(server.hits(UpdateFolder + test::patchPath(patches[0])), 0);
    EXPECT_EQ(server.hits(UpdateFolder + test::patchPath(patches[1])), 1);
    EXPECT_EQ(server.hits(UpdateFolder + "tada.wav"), 0);
    EXPECT_EQ(filesBelow(app).at("tada.wav"), CueV4);
}

// A patch that fails and a whole file that does not come: the slot fails as any other,
// and the app folder is as it was, nothing staged.
TEST_F(UpdateSite, FailedPatchAndMissingFileChangeNothing) {
    installOld();
    writeFile(app + "tada.wav", CueV3);
    publish(CueRelease);
    const test::PublishedPatch patch{CueV3, CueV4, test::zstdPatch(CueV3, CueV4)};
    test::servePatches(server, UpdateFolder, CueRelease, {patch}, key);
    server.serveBytes(UpdateFolder + test::patchPath(patch), patch.bytes.chopped(1));
    server.failWith(UpdateFolder + "tada.wav", 404);
    auto expected = filesBelow(app);
    expected.erase("list.inf");
    QStringList log;
    EXPECT_FALSE(runUpdate(namesOf(CueRelease), log));
    EXPECT_EQ(log, failedLog(namesOf(CueRelease)));
    EXPECT_EQ(filesBelow(app), expected);
    EXPECT_EQ(filesBelow(temp), (std::map<QString, QByteArray>{}));
}

// A file made from its patch is staged as any other: a run killed once the journal is
// written is completed by the next start, the patched file covered by the signed manifest.
TEST_F(KilledRunSite, FileMadeFromItsPatchIsCompletedAsAnyOther) {
    const QByteArray base = changedCue('3');
    writeFile(app + "tada.wav", base);
    const test::PublishedPatch patch{base, BigCue, test::zstdPatch(base, BigCue)};
    test::servePatches(server, UpdateFolder, ReleaseToKill, {patch}, key);
    killAt("Journaled", 1);

    update_install::completeInterruptedUpdate(app);

    EXPECT_EQ(filesBelow(app), installed);
    EXPECT_EQ(server.hits(UpdateFolder + test::patchPath(patch)), 1);
    EXPECT_EQ(server.hits(UpdateFolder + "tada.wav"), 0);
    EXPECT_FALSE(QFileInfo::exists(app + ".vorbix-staging"));
}

} // namespace
} // namespace vorbix
