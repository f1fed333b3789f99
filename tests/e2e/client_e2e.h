#pragma once

// The real Vorbix under Xvfb in a temporary app folder with its own site.ini,
// against the demo site server (or no site at all), driven with xdotool.

#include "tests/e2e/e2e_support.h"

#include <QTemporaryDir>

namespace vorbix::e2e {

class ClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = dir.filePath("app");
        siteRoot = dir.filePath("site");
        QDir().mkpath(app);
        QDir().mkpath(siteRoot);
        ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
        QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
        // The web engine module, which Vorbix loads from its own folder.
        ASSERT_TRUE(
            QFile::copy(VORBIX_APP_DIR "/vorbix_webengine.so", app + "/vorbix_webengine.so"));
    }

    void TearDown() override {
        stopProcess(client);
        stopProcess(site);
    }

    // The demo site server over siteRoot; returns its base address.
    QString startSite() { return e2e::startSite(site, siteRoot); }

    // Every address of the site on base, so nothing leaves the loopback; more: further
    // lines of the section (a host of the game servers).
    void writeSiteIni(const QString &base, const QByteArray &more = {}) {
        const QByteArray b = base.toUtf8();
        writeFile(app + "/site.ini", "[Site]\nSiteBase=" + b + "\nSiteBaseBare=" + b +
                                         "\nForumBase=" + b + "/forum\nAuthorPageUrl=" + b +
                                         "/author/\n" + more);
    }

    // The client's environment: the test's, with a home of the test's own, so that the
    // games found there are the test's, never this machine's. Later starts of the same
    // player get it too.
    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        QDir().mkpath(home);
        environment.insert("HOME", home);
        return environment;
    }

    void startClient() {
        client.setProcessEnvironment(clientEnvironment());
        client.setWorkingDirectory(dir.path()); // the client must find its folder by itself
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        client.start(app + "/Vorbix", {});
        ASSERT_TRUE(client.waitForStarted());
    }

    QString appFile(const QString &name) const { return app + "/" + name; }

    QTemporaryDir dir;
    QString app, siteRoot;
    QString home = dir.filePath("home");
    QProcess site, client;
};

inline const QString NewVersionTitle = QStringLiteral("New version of Vorbix avaible!");
inline const QString UpdaterTitle = QStringLiteral("Vorbix Updater - 1.1.1112");
inline const QString ReleaseTool = QStringLiteral(VORBIX_APP_DIR "/vorbix_release");

// Middles of the update's controls, in their windows' client coordinates.
inline constexpr QPoint YesButton{8 + 60, 134 + 11};    // "Ano / Yes" of the new version window
inline constexpr QPoint StartButton{8 + 44, 108 + 13};  // updater "Start"
inline constexpr QPoint ExitButton{103 + 45, 108 + 13}; // updater "Exit"
inline constexpr QPoint LogBox{215 + 7, 113 + 8};       // updater "Log"

// The sound cues that a build puts beside the programs.
inline const QStringList Cues{"press.wav", "click.wav",    "tada.wav", "tada2.wav",
                              "tada3.wav", "firstrun.wav", "error.wav"};

// Runs vorbix_release of the build; its standard output.
inline QByteArray runTool(const QStringList &args) {
    QProcess process;
    process.start(ReleaseTool, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << args.join(' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << args.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed();
}

} // namespace vorbix::e2e
