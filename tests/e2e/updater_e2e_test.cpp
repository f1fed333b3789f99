// The real updater in a temporary app folder, against the demo site server serving a
// release signed by the real release tool: Start at its client coordinates installs
// the files, Exit starts the client (a recorder in its place); a run killed for real is
// finished by the next start.

#include "tests/e2e/e2e_support.h"
#include "tests/support/recorder_log.h"
#include "tests/support/signed_release.h"

#include <QTemporaryDir>

namespace vorbix::e2e {
namespace {

constexpr QPoint StartButton{52, 121}; // middle of "Start" in the client area
constexpr QPoint ExitButton{148, 121}; // middle of "Exit"

QByteArray run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString()
                                     << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed();
}

class UpdaterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = dir.filePath("app");
        siteRoot = dir.filePath("site");
        QDir().mkpath(app + "/sounds");
        ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/vorbix_update", app + "/vorbix_update"));
        ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, app + "/Vorbix"));
    }

    void TearDown() override {
        stopProcess(updater);
        stopProcess(site);
    }

    // Publishes the files of dir/release with the real release tool and a key of its own,
    // serves them from the demo site, and leaves the app folder with 1.8.4 pending and
    // trusting that key.
    void publishRelease() {
        const QString releaseTool = VORBIX_APP_DIR "/vorbix_release";
        const QString key = dir.filePath("release.key");
        const QByteArray publicKey = run(releaseTool, {"keygen", key});
        test::writeFakeClient(dir.filePath("release"), "1.8.4");
        run(releaseTool,
            {"publish", "--key", key, "--version", "1.8.4", "--new1", "Nove", "--new2", "New",
             "--from", dir.filePath("release"), "--to", siteRoot + "/serverstatus/update"});
        const QString base = startSite(site, siteRoot);
        writeFile(app + "/site.ini",
                  "[Site]\nSiteBase=" + base.toUtf8() + "\nUpdatePublicKey=" + publicKey + "\n");
        writeFile(app + "/update.dat", "[Setting]\nready=true\n");
        writeFile(app + "/version.inf", "[Setting]\nver=1.8.4\n");
    }

    // Starts the updater and waits until Start may be pressed; its window.
    QString startUpdater() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        updater.setProcessEnvironment(environment);
        updater.setWorkingDirectory(dir.path()); // the updater must find its folder by itself
        QFile::remove(app + "/list.inf");
        updater.start(app + "/vorbix_update", {});
        EXPECT_TRUE(updater.waitForStarted());
        const QString window = waitForWindow(QStringLiteral("Vorbix Updater - 1.1.1112"));
        EXPECT_FALSE(window.isEmpty()) << "the updater window never appeared: "
                                       << updater.readAllStandardError().toStdString();
        EXPECT_TRUE(waitFor([&] { return QFile::exists(app + "/list.inf"); }))
            << "the file list was never fetched";
        QThread::msleep(1000); // Start is enabled 200 ms after the list came
        return window;
    }

    QTemporaryDir dir;
    QString app, siteRoot;
    QProcess site, updater;
};

TEST_F(UpdaterEndToEnd, StartInstallsTheSignedReleaseAndExitStartsTheClient) {
    // maps/de is a folder that the release adds; tools/helper.sh keeps its execute bit
    // from the release folder to the player's.
    const std::map<QString, QByteArray> release{{"press.wav", "RIFF new press cue"},
                                                {"readme-1.8.4.txt", "Vorbix 1.8.4\n"},
                                                {"sounds/extra.wav", "RIFF extra cue"},
                                                {"maps/de/dust.bsp", "a map"},
                                                {"tools/helper.sh", "#!/bin/sh\necho helped\n"}};
    for (const auto &[name, bytes] : release)
        writeFile(dir.filePath("release/" + name), bytes);
    QFile::setPermissions(dir.filePath("release/tools/helper.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    publishRelease();
    writeFile(app + "/press.wav", "RIFF old press cue");

    const vorbix::testing::RecorderLog launches(dir.filePath("launches.log"));
    launches.exportToEnvironment();
    const QString window = startUpdater();
    ASSERT_FALSE(window.isEmpty());
    screenshot("updater_e2e_ready");
    // Centred on the one screen of 1280 x 1024, which holds the pointer: 316 x 141 within
    // the frame a window manager would give it (2, 30, 2, 2), so its frame at 480,425.
    const QString geometry = xdotool({"getwindowgeometry", "--shell", window});
    EXPECT_TRUE(geometry.contains("X=480\nY=425\n")) << geometry.toStdString();

    clickAt(window, StartButton);
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(app + "/list.inf"); }))
        << "the run never ended";
    QThread::msleep(300);
    screenshot("updater_e2e_done");

    for (const auto &[name, bytes] : release) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(readFile(app + "/" + name), bytes);
    }
    EXPECT_EQ(readFile(app + "/update.dat"), "[Setting]\nready=true\n") << "never written";
    EXPECT_EQ(QDir(app).entryList(QDir::Files | QDir::Hidden).filter(".part"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(app + "/.vorbix-staging")) << "nothing staged stays";
    EXPECT_TRUE(QFileInfo(app + "/tools/helper.sh").isExecutable());
    EXPECT_FALSE(QFileInfo(app + "/maps/de/dust.bsp").isExecutable());
    EXPECT_EQ(readFile(app + "/Vorbix"), "#!/bin/sh\necho 1.8.4\n") << "the release's client";

    // The recorder in the client's place again, to see Exit start it.
    ASSERT_TRUE(QFile::remove(app + "/Vorbix"));
    ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, app + "/Vorbix"));
    clickAt(window, ExitButton);
    ASSERT_TRUE(updater.waitForFinished(10000)) << "Exit did not end the updater";
    const auto started = launches.waitFor(1);
    ASSERT_EQ(started.size(), 1u) << "the client was not started";
    EXPECT_EQ(QFileInfo(started[0].program).fileName(), "Vorbix");
    EXPECT_TRUE(started[0].args.isEmpty());
    EXPECT_EQ(QDir(started[0].cwd).canonicalPath(), QDir(app).canonicalPath());
}

// The real updater killed (SIGKILL) while its large release comes: its next start leaves
// the app folder either as it was or wholly new, never a mix, and nothing staged.
TEST_F(UpdaterEndToEnd, KilledRunIsFinishedByTheNextStart) {
    const QByteArray bigCue(96 * 1024 * 1024, 't');
    writeFile(dir.filePath("release/press.wav"), "RIFF new press cue");
    writeFile(dir.filePath("release/readme-1.8.4.txt"), "Vorbix 1.8.4\n");
    writeFile(dir.filePath("release/tada.wav"), bigCue);
    publishRelease();
    writeFile(app + "/press.wav", "RIFF old press cue");
    writeFile(app + "/tada.wav", "RIFF old tada cue");

    const QString window = startUpdater();
    ASSERT_FALSE(window.isEmpty());
    clickAt(window, StartButton);
    // tada.wav, the last slot (after Vorbix, press.wav and the readme), has begun to come.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app + "/.vorbix-staging/new3"); }))
        << "the run never began to stage";
    updater.kill();
    ASSERT_TRUE(updater.waitForFinished(10000));
    EXPECT_EQ(updater.exitStatus(), QProcess::CrashExit);

    ASSERT_FALSE(startUpdater().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app + "/.vorbix-staging")) << "the next start cleared it";
    const bool asItWas = readFile(app + "/press.wav") == "RIFF old press cue";
    EXPECT_EQ(readFile(app + "/press.wav"), asItWas ? "RIFF old press cue" : "RIFF new press cue");
    EXPECT_EQ(readFile(app + "/tada.wav"), asItWas ? QByteArray("RIFF old tada cue") : bigCue);
    EXPECT_EQ(QFileInfo::exists(app + "/readme-1.8.4.txt"), !asItWas);
}

} // namespace
} // namespace vorbix::e2e
