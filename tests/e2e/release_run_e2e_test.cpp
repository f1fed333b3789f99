// Three releases one after another, made as docs/releasing.md makes them: each release
// folder is a whole app folder (the client built as that release, the updater, the web
// engine module, the cues, the community's site.ini and the install's release.dat), published
// by the real vorbix_release without --version or --serial, served from a copy of site/www
// on a loopback server that counts requests, and taken by a player through the real client
// and updater under Xvfb. After each: the release's files and serial, and no offer at the
// next start. A player two releases behind gets every file that changed; an older release
// served again is refused with its reason and not offered again.
#include "common/signature.h"
#include "tests/e2e/client_e2e.h"
#include "tests/support/test_http_server.h"

#include <csignal>
#include <map>

namespace vorbix::e2e {
namespace {

const QByteArray UpdateFolder = "/serverstatus/update/";
// The versions of releases 1 to 3, the next three after this build's (tests/CMakeLists.txt).
const QString Versions[] = {VORBIX_LATER_VERSION_1, VORBIX_LATER_VERSION_2, VORBIX_LATER_VERSION_3};
// Middle of "EXIT" in the warning window (381 x 124, one button of 89 x 25).
constexpr QPoint WarningExit{146 + 44, 91 + 12};

// The files of a release folder, by name; the programs are copied from the build.
using Files = std::map<QString, QByteArray>;

class ReleaseRun : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        for (const QString &name : QStringList{"vorbix_update"} + Cues)
            ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/" + name, appFile(name)));
        QFile::setPermissions(appFile("vorbix_update"),
                              QFile::permissions(VORBIX_APP_DIR "/vorbix_update"));
        ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/release.dat", appFile("release.dat")));
        // The site: a copy of the template, as the docs say.
        ASSERT_EQ(QProcess::execute("cp", {"-r", VORBIX_SOURCE_DIR "/site/www/.", siteRoot}), 0);
        http.serveFolder(siteRoot);
        writeSiteIni(http.baseUrl());
        key = dir.filePath("community.key");
        runTool({"keygen", key});
        runTool({"pubkey", key, "--site-ini", appFile("site.ini")});
        communitySiteIni = readFile(appFile("site.ini"));
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\n");
    }

    void TearDown() override {
        for (const QString &program : {appFile("Vorbix"), appFile("vorbix_update")}) {
            for (const pid_t pid : processesOf(program))
                ::kill(pid, SIGKILL);
        }
        ClientEndToEnd::TearDown();
    }

    // Release n (1 to 3): the client built as Versions[n - 1], every other file from the build
    // unless this release or an earlier one changed it, laid out as an install lays out
    // its app folder.
    QString makeRelease(int n, const Files &changed) {
        for (const auto &[name, bytes] : changed)
            carried[name] = bytes;
        const QString folder = dir.filePath(QStringLiteral("release-%1").arg(n));
        QDir().mkpath(folder);
        const QString version = Versions[n - 1];
        EXPECT_TRUE(QFile::copy(VORBIX_RELEASES_DIR "/" + version + "/Vorbix", folder + "/Vorbix"));
        for (const QString &name : QStringList{"vorbix_update", "vorbix_webengine.so"} + Cues)
            EXPECT_TRUE(QFile::copy(VORBIX_APP_DIR "/" + name, folder + "/" + name));
        writeFile(folder + "/site.ini", communitySiteIni);
        writeFile(folder + "/release.dat", "[Setting]\r\nserial=" + QByteArray::number(n) + "\r\n");
        for (const auto &[name, bytes] : carried) {
            QFile::remove(folder + "/" + name);
            writeFile(folder + "/" + name, bytes);
        }
        return folder;
    }

    // Publishes the release folder into the site, and the statistics page of its version
    // filled in from the template.
    void publish(const QString &folder, const QString &version) {
        runTool({"publish", "--key", key, "--new1", "Nová verze", "--new2", "New version", "--from",
                 folder, "--to", siteRoot + "/serverstatus/update"});
        QByteArray page = readFile(VORBIX_SOURCE_DIR "/site/statistic-version.html");
        writeFile(siteRoot + "/serverstatus/statistic/" + version + "/index.html",
                  page.replace("@VERSION@", version.toUtf8()));
    }

    bool clientRunning() {
        client.waitForFinished(0);
        return client.state() != QProcess::NotRunning;
    }
    bool runs(const QString &program) const { return !processesOf(program).empty(); }

    // Accepts the offer, runs the update and Exit; the client that Exit starts comes up.
    void updateThroughTheClient(const QString &shot) {
        startClient();
        const QString offer = waitForWindowWhile(NewVersionTitle, [&] { return clientRunning(); });
        ASSERT_FALSE(offer.isEmpty()) << "the release was not offered";
        QThread::msleep(300);
        clickAt(offer, YesButton);
        ASSERT_TRUE(client.waitForFinished(60000)) << "the client did not close";
        const QString updater = runUpdater(app);
        ASSERT_FALSE(updater.isEmpty());
        screenshot(shot);
        clickAt(updater, ExitButton);
        ASSERT_TRUE(waitFor([&] { return !runs(appFile("vorbix_update")); }));
    }

    // The updater of that folder, already started or started here, through Start to the
    // end of its run; its window.
    QString runUpdater(const QString &folder) {
        const QString updaterFile = folder + "/vorbix_update";
        const QString window = waitForWindowWhile(UpdaterTitle, [&] { return runs(updaterFile); });
        EXPECT_FALSE(window.isEmpty()) << "the updater never appeared";
        EXPECT_TRUE(waitFor([&] { return QFile::exists(folder + "/list.inf"); }));
        clickAt(window, LogBox);
        EXPECT_TRUE(clickUntil(window, StartButton, [&] {
            return !QFile::exists(folder + "/list.inf");
        })) << "the update run never ended";
        QThread::msleep(500);
        return window;
    }

    // The client that the updater started comes up as that version and offers nothing.
    void expectNoOfferFrom(const QString &version) {
        const QString main = waitForWindowWhile("Tarnhold Game Client - " + version,
                                                [&] { return runs(appFile("Vorbix")); });
        EXPECT_FALSE(main.isEmpty()) << "the client " << version.toStdString() << " never came up";
        EXPECT_TRUE(waitFor([&] {
            return readFile(appFile("update.dat")) == "[Setting]\r\nready=false\r\n";
        })) << "the client still finds a new release";
        EXPECT_TRUE(visibleWindow(NewVersionTitle).isEmpty());
        for (const pid_t pid : processesOf(appFile("Vorbix")))
            ::kill(pid, SIGTERM);
        EXPECT_TRUE(waitFor([&] { return !runs(appFile("Vorbix")); }));
    }

    // Where the update folder holds the patch from base to result.
    static QByteArray patchOf(const QByteArray &base, const QByteArray &result) {
        return "release-history/patches/" + signature::toHex(signature::sha256(base)) + '-' +
               signature::toHex(signature::sha256(result)) + ".zst";
    }
    // The bytes a player of base fetches for result: its patch where the update folder holds
    // a smaller one, else the whole file.
    qint64 downloadOf(const QByteArray &base, const QByteArray &result) const {
        const QFileInfo patch(siteRoot + "/serverstatus/update/" + patchOf(base, result));
        return patch.exists() && patch.size() < result.size() ? patch.size() : result.size();
    }
    // Requests for a file, whole or through its patch from base.
    int fetchesOf(const QByteArray &name, const QByteArray &base, const QByteArray &result) const {
        return http.hits(UpdateFolder + name) + http.hits(UpdateFolder + patchOf(base, result));
    }

    // Requests for each file of the update folder so far.
    std::map<QString, int> hitsOf(const QStringList &names) const {
        std::map<QString, int> hits;
        for (const QString &name : names)
            hits[name] = http.hits(UpdateFolder + name.toUtf8());
        return hits;
    }

    void expectFilesOf(const QString &release, const QString &folder) {
        QStringList names = QDir(release).entryList(QDir::Files);
        names.removeAll("release.dat"); // the install's own record, never published
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(readFile(folder + "/" + name), readFile(release + "/" + name));
        }
    }

    test::TestHttpServer http;
    Files carried; // what the releases so far changed
    QString key;
    QByteArray communitySiteIni;
};

TEST_F(ReleaseRun, ThreeReleasesOneAfterAnother) {
    const QStringList unchanged{"vorbix_update", "vorbix_webengine.so", "site.ini", "click.wav"};
    const QByteArray press2 = readFile(VORBIX_APP_DIR "/tada2.wav");
    const QByteArray tada3 = readFile(VORBIX_APP_DIR "/tada3.wav");
    const std::vector<std::pair<QString, Files>> releases{
        {Versions[0], {}},
        {Versions[1], {{"press.wav", press2}}},
        {Versions[2], {{"tada.wav", tada3}, {"readme-1.8.6.txt", "Vorbix 1.8.6\n"}}}};
    QString behind, olderSite;
    for (int n = 1; n <= 3; ++n) {
        const auto &[version, changed] = releases[n - 1];
        SCOPED_TRACE(version.toStdString());
        const QString folder = makeRelease(n, changed);
        publish(folder, version);
        const auto before = hitsOf(unchanged);
        const QByteArray clientBefore = readFile(appFile("Vorbix"));
        const QByteArray clientAfter = readFile(folder + "/Vorbix");
        const QByteArray clientPatch = UpdateFolder + patchOf(clientBefore, clientAfter);
        const int clientFetches = fetchesOf("Vorbix", clientBefore, clientAfter);
        const int clientPatchHits = http.hits(clientPatch);

        ASSERT_NO_FATAL_FAILURE(updateThroughTheClient("release_run_e2e_" + version));
        expectNoOfferFrom(version);

        expectFilesOf(folder, app);
        EXPECT_EQ(readFile(appFile("release.dat")),
                  "[Setting]\r\nserial=" + QByteArray::number(n) + "\r\n");
        const auto after = hitsOf(unchanged);
        for (const QString &name : unchanged)
            EXPECT_EQ(after.at(name), before.at(name)) << name.toStdString() << " is in place";
        EXPECT_EQ(fetchesOf("Vorbix", clientBefore, clientAfter), clientFetches + 1)
            << "the client comes once";
        // The first release has no earlier one on the site to patch from.
        EXPECT_EQ(http.hits(clientPatch), clientPatchHits + (n == 1 ? 0 : 1))
            << "the client comes through its patch from the release before";

        if (n == 1) { // a player who then skips two releases
            behind = dir.filePath("behind");
            ASSERT_EQ(QProcess::execute("cp", {"-a", app, behind}), 0);
        }
        if (n == 2) { // the update folder as a stale mirror would keep it
            olderSite = dir.filePath("older-site");
            ASSERT_EQ(QProcess::execute("cp", {"-a", siteRoot, olderSite}), 0);
        }
    }

    // Two releases behind: the updater fetches what changed since release 1, and the
    // published folder said so beforehand.
    const QByteArray verified =
        runTool({"verify", siteRoot + "/serverstatus/update", "--site-ini", appFile("site.ini")});
    EXPECT_TRUE(verified.startsWith("verified " VORBIX_LATER_VERSION_3
                                    " (serial 3): 12 files signed with the key of "))
        << verified.toStdString();
    const auto release = [this](int n, const QString &name) {
        return readFile(dir.filePath(QStringLiteral("release-%1/").arg(n) + name));
    };
    const QByteArray client1 = release(1, "Vorbix"), client2 = release(2, "Vorbix"),
                     client3 = release(3, "Vorbix"), press1 = release(1, "press.wav"),
                     tada1 = release(1, "tada.wav");
    const auto shown = [&](const QByteArray &name, const QByteArray &base,
                           const QByteArray &result) {
        return name + (downloadOf(base, result) < result.size() ? " (patch)" : "");
    };
    const QByteArray readme = "readme-1.8.6.txt";
    EXPECT_TRUE(verified.endsWith(
        "\na player of serial 1 (" VORBIX_LATER_VERSION_1 ") downloads 4 files, " +
        QByteArray::number(downloadOf(client1, client3) + downloadOf(press1, press2) + 13 +
                           downloadOf(tada1, tada3)) +
        " bytes: " + shown("Vorbix", client1, client3) + ", " + shown("press.wav", press1, press2) +
        ", " + readme + ", " + shown("tada.wav", tada1, tada3) +
        "\na player of serial 2 (" VORBIX_LATER_VERSION_2 ") downloads 3 files, " +
        QByteArray::number(downloadOf(client2, client3) + 13 + downloadOf(tada1, tada3)) +
        " bytes: " + shown("Vorbix", client2, client3) + ", " + readme + ", " +
        shown("tada.wav", tada1, tada3)))
        << verified.toStdString();
    EXPECT_TRUE(verified.contains("(patch)")) << "the rebuilt client at least has a patch";
    writeFile(behind + "/update.dat", "[Setting]\r\nready=true\r\n");
    writeFile(behind + "/version.inf", readFile(siteRoot + "/serverstatus/update/version.inf"));
    const auto before = hitsOf({"click.wav"});
    const int pressFetches = fetchesOf("press.wav", press1, press2);
    const int tadaFetches = fetchesOf("tada.wav", tada1, tada3);
    QProcess behindUpdater;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    behindUpdater.setProcessEnvironment(environment);
    behindUpdater.start(behind + "/vorbix_update", {});
    ASSERT_TRUE(behindUpdater.waitForStarted());
    ASSERT_FALSE(runUpdater(behind).isEmpty());
    stopProcess(behindUpdater);
    expectFilesOf(dir.filePath("release-3"), behind);
    EXPECT_EQ(readFile(behind + "/release.dat"), "[Setting]\r\nserial=3\r\n");
    const auto after = hitsOf({"click.wav"});
    EXPECT_EQ(fetchesOf("press.wav", press1, press2), pressFetches + 1) << "changed in release 2";
    EXPECT_EQ(fetchesOf("tada.wav", tada1, tada3), tadaFetches + 1) << "changed in release 3";
    EXPECT_EQ(after.at("click.wav"), before.at("click.wav"));

    // Release 2 served again (a stale mirror): offered once, refused as older with the
    // warning that says so, and not offered again.
    test::TestHttpServer mirror;
    mirror.serveFolder(olderSite);
    QByteArray ini = readFile(appFile("site.ini"));
    ini.replace(http.baseUrl().toUtf8(), mirror.baseUrl().toUtf8());
    writeFile(appFile("site.ini"), ini);
    const auto installed = readFile(appFile("Vorbix"));
    startClient();
    const QString offer = waitForWindowWhile(NewVersionTitle, [&] { return clientRunning(); });
    ASSERT_FALSE(offer.isEmpty()) << "the mirror's release 2 was not offered";
    clickAt(offer, YesButton);
    ASSERT_TRUE(client.waitForFinished(60000));
    const QString refusing = runUpdater(app);
    screenshot("release_run_e2e_older_refused");
    clickAt(refusing, ExitButton);
    const QString warning = waitForWindow(QStringLiteral("Varovaní / Warning"), 30000);
    ASSERT_FALSE(warning.isEmpty()) << "no warning after the refusal";
    screenshot("release_run_e2e_older_warning");
    clickAt(warning, WarningExit);
    ASSERT_TRUE(waitFor([&] { return !runs(appFile("vorbix_update")); }));
    EXPECT_EQ(readFile(appFile("Vorbix")), installed);
    EXPECT_EQ(readFile(appFile("release.dat")), "[Setting]\r\nserial=3\r\n");
    EXPECT_EQ(readFile(appFile("refused.dat")),
              "[Setting]\r\nver=" VORBIX_LATER_VERSION_2 "\r\nserial=2\r\n");

    startClient();
    expectNoOfferFrom(Versions[2]);
}

} // namespace
} // namespace vorbix::e2e
