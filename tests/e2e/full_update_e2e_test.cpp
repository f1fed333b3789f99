// One whole update with the real programs under Xvfb: the client finds a release
// signed by the real release tool on a loopback site, "Ano / Yes" hands over to the
// real updater, Start installs the release, and Exit starts the client again (a
// recorder in its place, so that no second full client has to come up).
#include "tests/e2e/client_e2e.h"
#include "tests/support/recorder_log.h"
#include "tests/support/signed_release.h"

#include <algorithm>
#include <csignal>
#include <map>

namespace vorbix::e2e {
namespace {

const QStringList CounterFiles{QStringLiteral("statistic.inf"), QStringLiteral("online.inf")};

class FullUpdateEndToEnd : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        for (const QString &name : QStringList{"vorbix_update"} + Cues)
            ASSERT_TRUE(QFile::copy(QStringLiteral(VORBIX_APP_DIR "/") + name, appFile(name)))
                << name.toStdString();
        QFile::setPermissions(appFile("vorbix_update"),
                              QFile::permissions(VORBIX_APP_DIR "/vorbix_update"));
        writeFile(siteRoot + "/serverstatus/statistic/pocet.inc", "4711");
        writeFile(siteRoot + "/serverstatus/statistic/online/online.inc", "3");
    }

    void TearDown() override {
        for (const pid_t updater : processesOf(appFile("vorbix_update")))
            ::kill(updater, SIGKILL);
        ClientEndToEnd::TearDown();
    }

    // The release in the site's update folder, signed with a key made here, which
    // the app folder's site.ini then trusts.
    void publishRelease(const std::map<QString, QByteArray> &files) {
        const QString key = dir.filePath("release.key");
        runTool({"keygen", key});
        for (const auto &[name, bytes] : files)
            writeFile(dir.filePath("release/" + name), bytes);
        test::writeFakeClient(dir.filePath("release"), VORBIX_LATER_VERSION_1);
        runTool({"publish", "--key", key, "--version", VORBIX_LATER_VERSION_1, "--new1",
                 "Nový zvuk tlačítek", "--new2", "New button sound", "--from",
                 dir.filePath("release"), "--to", siteRoot + "/serverstatus/update"});
        writeSiteIni(startSite());
        runTool({"pubkey", key, "--site-ini", appFile("site.ini")});
    }

    bool clientRunning() {
        client.waitForFinished(0); // takes note of an exit
        return client.state() != QProcess::NotRunning;
    }

    bool updaterRunning() const { return !processesOf(appFile("vorbix_update")).empty(); }

    bool countersPresent() const {
        return std::all_of(CounterFiles.begin(), CounterFiles.end(),
                           [this](const QString &name) { return QFile::exists(appFile(name)); });
    }

    bool countersGone() const {
        return std::none_of(CounterFiles.begin(), CounterFiles.end(),
                            [this](const QString &name) { return QFile::exists(appFile(name)); });
    }
};

TEST_F(FullUpdateEndToEnd, TheClientHandsOverAndTheUpdaterInstallsTheReleaseAndRestartsIt) {
    const std::map<QString, QByteArray> release{
        {"press.wav", readFile(VORBIX_APP_DIR "/tada.wav")}, // a new sound over the old one
        {"readme-1.8.4.txt", "Vorbix 1.8.4\nNew button sound.\n"}};
    ASSERT_NE(readFile(appFile("press.wav")), release.at("press.wav"));
    publishRelease(release);
    writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\n");
    const testing::RecorderLog launches(dir.filePath("launches.log"));
    launches.exportToEnvironment();

    // The client finds the release and offers it.
    startClient();
    const QString offer = waitForWindowWhile(NewVersionTitle, [&] { return clientRunning(); });
    ASSERT_FALSE(offer.isEmpty()) << "the new version window never appeared";
    ASSERT_TRUE(waitFor([&] { return countersPresent(); })) << "the counters never came";
    EXPECT_EQ(readFile(appFile("update.dat")), "[Setting]\r\nready=true\r\n");
    QThread::msleep(500);
    screenshot("full_update_e2e_new_version");

    // "Ano / Yes": the client closes and the updater comes up with the list.
    clickAt(offer, YesButton);
    ASSERT_TRUE(client.waitForFinished(60000)) << "the client did not close";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(countersGone()) << "the client's close left its counter files";
    const QString updater = waitForWindowWhile(UpdaterTitle, [&] { return updaterRunning(); });
    ASSERT_FALSE(updater.isEmpty()) << "the updater never appeared";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(appFile("list.inf")); }))
        << "the updater never fetched the file list";

    // Start, as soon as the updater enables it; the run ends by deleting the list.
    clickAt(updater, LogBox);
    ASSERT_TRUE(clickUntil(updater, StartButton, [&] {
        return !QFile::exists(appFile("list.inf"));
    })) << "the update run never ended";
    QThread::msleep(500);
    screenshot("full_update_e2e_updater_done");

    // Exit starts the client again from the app folder.
    ASSERT_TRUE(QFile::remove(appFile("Vorbix")));
    ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, appFile("Vorbix")));
    clickAt(updater, ExitButton);
    EXPECT_TRUE(waitFor([&] { return !updaterRunning(); })) << "Exit did not end the updater";
    const auto started = launches.waitFor(1, 30000);
    ASSERT_EQ(started.size(), 1u) << "the client was not started again";
    EXPECT_EQ(QFileInfo(started[0].program).fileName(), "Vorbix");
    EXPECT_TRUE(started[0].args.isEmpty());
    EXPECT_EQ(QDir(started[0].cwd).canonicalPath(), QDir(app).canonicalPath());

    // What the update leaves: the client's flag, the release, its manifest, the serial of
    // the installed release, and nothing else.
    EXPECT_EQ(readFile(appFile("update.dat")), "[Setting]\r\nready=true\r\n");
    EXPECT_EQ(readFile(appFile("release.dat")), "[Setting]\r\nserial=1\r\n");
    EXPECT_EQ(readFile(appFile("version.inf")),
              readFile(siteRoot + "/serverstatus/update/version.inf"));
    for (const auto &[name, bytes] : release) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(readFile(appFile(name)), bytes);
    }
    QStringList expected =
        Cues + QStringList{"Vorbix",     "vorbix_webengine.so", "vorbix_update", "site.ini",
                           "data.dat",   "update.dat",          "version.inf",   "readme-1.8.4.txt",
                           "release.dat"};
    QStringList found = QDir(app).entryList(QDir::Files | QDir::Hidden);
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace vorbix::e2e
