// The real updater in a temporary app folder, against the demo site server serving a
// release signed by the real release tool: Start at its client coordinates installs
// the files, Exit starts the client (a recorder in its place).

#include "tests/e2e/e2e_support.h"
#include "tests/support/recorder_log.h"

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

    QTemporaryDir dir;
    QString app, siteRoot;
    QProcess site, updater;
};

TEST_F(UpdaterEndToEnd, StartInstallsTheSignedReleaseAndExitStartsTheClient) {
    const QString releaseTool = VORBIX_APP_DIR "/vorbix_release";
    const QString key = dir.filePath("release.key");
    const QByteArray publicKey = run(releaseTool, {"keygen", key});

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
    run(releaseTool,
        {"publish", "--key", key, "--version", "1.8.4", "--new1", "Nove", "--new2", "New", "--from",
         dir.filePath("release"), "--to", siteRoot + "/serverstatus/update"});

    const QString base = startSite(site, siteRoot);
    writeFile(app + "/site.ini",
              "[Site]\nSiteBase=" + base.toUtf8() + "\nUpdatePublicKey=" + publicKey + "\n");
    writeFile(app + "/update.dat", "[Setting]\nready=true\n");
    writeFile(app + "/version.inf", "[Setting]\nver=1.8.4\n");
    writeFile(app + "/press.wav", "RIFF old press cue");

    const vorbix::testing::RecorderLog launches(dir.filePath("launches.log"));
    launches.exportToEnvironment();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    updater.setProcessEnvironment(environment);
    updater.setWorkingDirectory(dir.path()); // the updater must find its folder by itself
    updater.start(app + "/vorbix_update", {});
    ASSERT_TRUE(updater.waitForStarted());

    const QString window = waitForWindow(QStringLiteral("Vorbix Updater - 1.1.1112"));
    ASSERT_FALSE(window.isEmpty()) << "the updater window never appeared";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app + "/list.inf"); }))
        << "the file list was never fetched";
    QThread::msleep(1000); // Start is enabled 200 ms after the list came
    screenshot("updater_e2e_ready");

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

    clickAt(window, ExitButton);
    ASSERT_TRUE(updater.waitForFinished(10000)) << "Exit did not end the updater";
    const auto started = launches.waitFor(1);
    ASSERT_EQ(started.size(), 1u) << "the client was not started";
    EXPECT_EQ(QFileInfo(started[0].program).fileName(), "Vorbix");
    EXPECT_TRUE(started[0].args.isEmpty());
    EXPECT_EQ(QDir(started[0].cwd).canonicalPath(), QDir(app).canonicalPath());
}

} // namespace
} // namespace vorbix::e2e
