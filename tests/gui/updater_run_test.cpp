// Update runs through the updater's window against a real loopback server that
// publishes a signed release: the log lines in order, the verdict, list.inf gone,
// the bytes of every file in the app folder afterwards (all new, or all as they were),
// and what Exit then does.

#include "common/signature.h"
#include "tests/gui/updater_support.h"
#include "tests/support/signed_release.h"
#include "tests/support/test_http_server.h"
#include "updater/update_run.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <optional>
#include <set>

namespace vorbix::testing {
namespace {

const QByteArray UpdateFolder = "/serverstatus/update/";

enum class Trust {
    Signed,       // signed with the configured key
    OtherKey,     // signed, but the app trusts another key
    NoSignature,  // the site has no release.manifest.sig
    BadSignature, // the signature is of other bytes
    NoManifest,   // the site has no release.manifest
};

// How a published file reaches the updater, when not in one plain answer.
enum class Delivery {
    Redirected,    // through a redirect to another place
    WithoutLength, // no Content-Length: the body ends when the connection closes
    InSmallPieces, // throttled, so it arrives in many small reads
};

struct RunCase {
    const char *label = {};
    std::vector<std::pair<int, QString>> listed = {}; // slot and name; the rest stay "N/A"
    std::map<QString, QByteArray> release = {};       // published; the manifest lists the slots
    std::map<QString, QByteArray> before = {};        // the app folder before the run
    std::vector<QString> folders = {};                // sub-folders of the app folder
    Trust trust = Trust::Signed;
    QString tampered = {}; // served with other bytes than its digest
    QString dropped = {};  // the connection breaks mid-transfer
    QString unlisted = {}; // listed and served, but missing from the manifest
    std::map<QString, Delivery> delivery = {};
    std::vector<QString> failing = {}; // slots expected to fail (by name)
    QStringList reason = {};           // the lines after the verdict: why the run stopped
    bool refused = false;              // the release is recorded as refused
};

const QStringList OtherList{"list.inf neodpovídá podepsanému vydání.",
                            "list.inf does not match the signed release."};
const QStringList SignatureWrong{"Podpis vydání nesouhlasí s klíčem UpdatePublicKey.",
                                 "The release's signature does not match UpdatePublicKey."};
const QStringList ManifestUnreachable{"Podepsaný seznam vydání nelze stáhnout.",
                                      "The signed release manifest cannot be downloaded."};

class UpdaterRun : public UpdaterFixture, public ::testing::WithParamInterface<RunCase> {
protected:
    // The manifest names the list's slots, each with the bytes of the release (a name the
    // release lacks with some bytes that the site never serves).
    void publish(const RunCase &c) {
        signature::SigningKey key = signature::SigningKey::generate();
        test::PublishedRelease manifest;
        for (const auto &[slot, name] : c.listed) {
            if (name != "N/A" && name != c.unlisted)
                manifest.files[slot] = {name.toUtf8(), c.release.contains(name)
                                                           ? c.release.at(name)
                                                           : QByteArray("never served")};
        }
        const QByteArray text = test::manifestText(manifest);
        for (const auto &[name, bytes] : c.release) {
            serve(name.toUtf8(), name == c.tampered ? bytes + "tampered" : bytes,
                  c.delivery.contains(name) ? std::optional(c.delivery.at(name)) : std::nullopt);
        }
        if (c.trust != Trust::NoManifest)
            server.serveBytes(UpdateFolder + "release.manifest", text);
        if (c.trust != Trust::NoSignature) {
            const QByteArray signedBytes = c.trust == Trust::BadSignature ? text + "x" : text;
            server.serveBytes(UpdateFolder + "release.manifest.sig",
                              signature::toHex(key.sign(signedBytes)) + '\n');
        }
        if (!c.dropped.isEmpty())
            server.dropAfter(UpdateFolder + c.dropped.toUtf8(), 1000);

        QByteArray list = "[Setting]\n";
        for (const auto &[slot, name] : c.listed)
            list += "file" + QByteArray::number(slot) + '=' + name.toUtf8() + '\n';
        list += "ok=true\n";
        server.serveBytes(UpdateFolder + "list.inf", list);

        site.siteBase = server.baseUrl();
        if (c.trust == Trust::OtherKey)
            site.updatePublicKey = signature::toHex(signature::SigningKey::generate().publicKey());
        else
            site.updatePublicKey = signature::toHex(key.publicKey());
    }

    void serve(const QByteArray &name, const QByteArray &bytes, std::optional<Delivery> delivery) {
        const QByteArray path = UpdateFolder + name;
        if (delivery == Delivery::Redirected) {
            const QByteArray moved = UpdateFolder + "moved/" + name;
            server.serveBytes(moved, bytes);
            server.redirect(path, moved);
        } else if (delivery == Delivery::WithoutLength) {
            server.handle(path, [bytes](const httpd::Request &) {
                httpd::Response response = httpd::Response::bytes(bytes);
                response.sendLength = false;
                return response;
            });
        } else {
            server.serveBytes(path, bytes);
            if (delivery == Delivery::InSmallPieces)
                server.throttle(path, 512 * 1024);
        }
    }

    test::TestHttpServer server;
};

QStringList logLines(TForm1 &window) {
    return window.findChild<QPlainTextEdit *>("Memo1")->toPlainText().split('\n');
}

// A time stamp of a moment between the two, as the log writes it.
bool isStampBetween(const QString &stamp, const QDateTime &from, const QDateTime &to) {
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1)) {
        if (stamp == logTimeStamp(t))
            return true;
    }
    return false;
}

TEST_P(UpdaterRun, LogVerdictAndFiles) {
    const RunCase &c = GetParam();
    publish(c);
    writeAppFile("update.dat", "[Setting]\nready=true\n");
    writeAppFile("version.inf", "[Setting]\nver=1.8.4\n");
    for (const QString &folder : c.folders)
        QDir().mkpath(appFile(folder));
    for (const auto &[name, bytes] : c.before)
        writeAppFile(name, bytes);

    updater().checkTimer();
    ASSERT_EQ(control<QLabel>("Label5")->text(), "1.8.4");
    updater().Timer2Timer();
    const auto filesBefore = appFolderFiles();
    const QDateTime from = QDateTime::currentDateTime();
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    const QDateTime to = QDateTime::currentDateTime();

    // The log: start, two lines per listed slot in slot order, the verdict.
    const std::set<QString> failing(c.failing.begin(), c.failing.end());
    const bool succeeded = failing.empty();
    QStringList expected;
    for (const auto &[slot, name] : c.listed) {
        if (name == "N/A")
            continue;
        expected << name + " downloading"
                 << (failing.count(name) ? "ERROR: " + name + " can not to be downloaded"
                                         : name + " downloaded");
    }
    QStringList lines = logLines(updater());
    ASSERT_GE(lines.size(), 2 + c.reason.size());
    EXPECT_EQ(lines.mid(lines.size() - c.reason.size()), c.reason);
    lines.resize(lines.size() - c.reason.size());
    const QString first = lines.takeFirst();
    const QString last = lines.takeLast();
    EXPECT_EQ(lines, expected);
    const QString started = ": Update started";
    const QString ended = succeeded ? ": Update sucessful" : ": Update failed";
    ASSERT_TRUE(first.endsWith(started)) << first.toStdString();
    ASSERT_TRUE(last.endsWith(ended)) << last.toStdString();
    EXPECT_TRUE(isStampBetween(first.chopped(started.size()), from, to)) << first.toStdString();
    EXPECT_TRUE(isStampBetween(last.chopped(ended.size()), from, to)) << last.toStdString();

    // The verdict and the buttons.
    EXPECT_EQ(control<QWidget>("Image1")->isHidden(), !succeeded);
    EXPECT_EQ(control<QWidget>("Image3")->isHidden(), succeeded);
    EXPECT_FALSE(control<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("Button2")->isEnabled());

    // The app folder: list.inf gone; after success every listed file replaced and the
    // release's serial recorded, after any failure every file byte-identical; nothing
    // staged left over, nothing outside.
    auto expectedFiles = filesBefore;
    expectedFiles.erase("list.inf");
    for (const auto &[slot, name] : c.listed) {
        if (name != "N/A" && succeeded) {
            expectedFiles[name] = c.release.at(name);
            expectedFiles["release.dat"] = "[Setting]\r\nserial=6\r\n";
        }
    }
    if (c.refused)
        expectedFiles["refused.dat"] = "[Setting]\r\nver=1.8.4\r\nserial=\r\n";
    EXPECT_EQ(appFolderFiles(), expectedFiles);
    EXPECT_FALSE(QFile::exists(appFile("../escaped.txt")));

    // Exit: the client after success; a beep and the warning after failure.
    std::optional<ModalAnswer> warning;
    if (!succeeded)
        warning.emplace(QStringLiteral("Button1"));
    int endedCount = 0;
    QObject::connect(&updater(), &TForm1::ended, [&] { ++endedCount; });
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_EQ(endedCount, 1);
    if (succeeded) {
        ASSERT_EQ(launcher.launches.size(), 1u);
        EXPECT_EQ(launcher.launches[0], (Launch{appFile("Vorbix"), QString()}));
        EXPECT_EQ(beeper.beeps, 0);
    } else {
        EXPECT_EQ(warning->answered, QStringList{"TForm7"});
        EXPECT_TRUE(launcher.launches.empty());
        EXPECT_EQ(beeper.beeps, 1);
    }
}

const QByteArray oldReadme = "Vorbix 1.8.3\n";
const QByteArray newReadme = "Vorbix 1.8.4\n";
const QByteArray bigCue = QByteArray(300000, 'c');

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterRun,
    ::testing::Values(
        RunCase{.label = "gaps",
                .listed = {{0, "readme.txt"}, {2, "press.wav"}, {5, "tada.wav"}, {17, "last.txt"}},
                .release = {{"readme.txt", newReadme},
                            {"press.wav", "new press"},
                            {"tada.wav", bigCue},
                            {"last.txt", "17"}},
                .before = {{"readme.txt", oldReadme},
                           {"press.wav", "old press"},
                           {"keep.dat", "mine"}}},
        RunCase{.label = "all_vacant", .before = {{"readme.txt", oldReadme}}},
        RunCase{.label = "duplicates",
                .listed = {{0, "readme.txt"}, {3, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .before = {{"readme.txt", oldReadme}}},
        RunCase{.label = "lowercase_vacant_marker_is_a_name",
                .listed = {{0, "n/a"}, {1, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .failing = {"n/a"}},
        RunCase{.label = "sub_folder_present",
                .listed = {{0, "sounds/extra.wav"}},
                .release = {{"sounds/extra.wav", "extra"}},
                .before = {{"sounds/old.wav", "old"}},
                .folders = {"sounds"}},
        // The release adds the folders it needs.
        RunCase{.label = "sub_folders_absent",
                .listed = {{0, "maps/de/new.map"}, {1, "readme.txt"}},
                .release = {{"maps/de/new.map", "map"}, {"readme.txt", newReadme}}},
        RunCase{.label = "names_that_leave_the_folder",
                .listed = {{0, "../escaped.txt"},
                           {1, "sounds/../../escaped.txt"},
                           {2, "/tmp/escaped.txt"},
                           {3, "\\escaped.txt"},
                           {4, "C:escaped.txt"},
                           {5, "c:\\escaped.txt"},
                           {7, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .folders = {"sounds"},
                .failing = {"../escaped.txt", "sounds/../../escaped.txt", "/tmp/escaped.txt",
                            "\\escaped.txt", "C:escaped.txt", "c:\\escaped.txt"}},
        // No manifest can name an empty name: the list disagrees with every one.
        RunCase{.label = "empty_name",
                .listed = {{0, ""}, {1, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .before = {{"readme.txt", oldReadme}},
                .failing = {"", "readme.txt"},
                .reason = OtherList,
                .refused = true},
        RunCase{.label = "fails_mid_transfer",
                .listed = {{0, "readme.txt"}, {1, "tada.wav"}, {2, "press.wav"}},
                .release = {{"readme.txt", newReadme},
                            {"tada.wav", bigCue},
                            {"press.wav", "new press"}},
                .before = {{"tada.wav", "old tada"}, {"press.wav", "old press"}},
                .dropped = "tada.wav",
                .failing = {"tada.wav"}},
        // Each file is hashed as it arrives: however it comes, the digest is of exactly
        // the bytes that replace the old file.
        RunCase{.label = "delivered_in_many_ways",
                .listed = {{0, "readme.txt"}, {1, "tada.wav"}, {2, "press.wav"}},
                .release = {{"readme.txt", newReadme},
                            {"tada.wav", bigCue},
                            {"press.wav", bigCue + "press"}},
                .before = {{"readme.txt", oldReadme}, {"tada.wav", "old tada"}},
                .delivery = {{"readme.txt", Delivery::Redirected},
                             {"tada.wav", Delivery::WithoutLength},
                             {"press.wav", Delivery::InSmallPieces}}},
        RunCase{.label = "tampered_on_the_way_without_length",
                .listed = {{0, "tada.wav"}, {1, "readme.txt"}},
                .release = {{"tada.wav", bigCue}, {"readme.txt", newReadme}},
                .before = {{"tada.wav", "old tada"}, {"readme.txt", oldReadme}},
                .tampered = "tada.wav",
                .delivery = {{"tada.wav", Delivery::WithoutLength}},
                .failing = {"tada.wav"}},
        RunCase{.label = "tampered_file",
                .listed = {{0, "readme.txt"}, {1, "press.wav"}},
                .release = {{"readme.txt", newReadme}, {"press.wav", "new press"}},
                .before = {{"readme.txt", oldReadme}, {"press.wav", "old press"}},
                .tampered = "readme.txt",
                .failing = {"readme.txt"}},
        RunCase{.label = "unlisted_file",
                .listed = {{0, "readme.txt"}, {1, "extra.exe"}},
                .release = {{"readme.txt", newReadme}, {"extra.exe", "anything"}},
                .before = {{"readme.txt", oldReadme}},
                .unlisted = "extra.exe",
                .failing = {"readme.txt", "extra.exe"},
                .reason = OtherList,
                .refused = true},
        RunCase{.label = "wrong_key",
                .listed = {{0, "readme.txt"}, {1, "press.wav"}},
                .release = {{"readme.txt", newReadme}, {"press.wav", "new press"}},
                .before = {{"readme.txt", oldReadme}},
                .trust = Trust::OtherKey,
                .failing = {"readme.txt", "press.wav"},
                .reason = SignatureWrong,
                .refused = true},
        RunCase{.label = "missing_signature",
                .listed = {{0, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .before = {{"readme.txt", oldReadme}},
                .trust = Trust::NoSignature,
                .failing = {"readme.txt"},
                .reason = ManifestUnreachable},
        RunCase{.label = "bad_signature",
                .listed = {{0, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .before = {{"readme.txt", oldReadme}},
                .trust = Trust::BadSignature,
                .failing = {"readme.txt"},
                .reason = SignatureWrong,
                .refused = true},
        RunCase{.label = "missing_manifest",
                .listed = {{0, "readme.txt"}},
                .release = {{"readme.txt", newReadme}},
                .before = {{"readme.txt", oldReadme}},
                .trust = Trust::NoManifest,
                .failing = {"readme.txt"},
                .reason = ManifestUnreachable}),
    [](const ::testing::TestParamInfo<RunCase> &tested) { return tested.param.label; });

// Exit before Start: no client, no warning, and list.inf stays.
TEST_F(UpdaterFixture, ExitBeforeStartLeavesTheList) {
    test::TestHttpServer server;
    server.serveBytes(UpdateFolder + "list.inf", "[Setting]\nfile0=readme.txt\nok=true\n");
    site.siteBase = server.baseUrl();
    writeAppFile("update.dat", "[Setting]\nready=true\n");
    updater().checkTimer();
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_TRUE(launcher.launches.empty());
    EXPECT_EQ(beeper.beeps, 0);
    EXPECT_TRUE(appFileExists("list.inf"));
}

// The bar follows the file being fetched and keeps its last state.
TEST_F(UpdaterFixture, ProgressBarFollowsTheDownload) {
    test::TestHttpServer server;
    const QByteArray cue(500000, 'w');
    const auto key = signature::SigningKey::generate();
    test::serveSignedRelease(server, UpdateFolder, {.files = {{0, {"tada.wav", cue}}}}, key);
    server.serveBytes(UpdateFolder + "list.inf", "[Setting]\nfile0=tada.wav\nok=true\n");
    site.siteBase = server.baseUrl();
    site.updatePublicKey = signature::toHex(key.publicKey());
    writeAppFile("update.dat", "[Setting]\nready=true\n");
    writeAppFile("version.inf", "[Setting]\nver=1.8.4\n");
    updater().checkTimer();
    updater().Timer2Timer();
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);

    const auto *bar = control<QProgressBar>("ProgressBar1");
    EXPECT_EQ(bar->maximum(), cue.size());
    EXPECT_EQ(bar->value(), cue.size());
    EXPECT_EQ(readAppFile("tada.wav"), cue);
}

} // namespace
} // namespace vorbix::testing
