#pragma once

// What the tests of a player's install share: the community's key and site.ini that a
// release is packed with, cpack of the build, the desktop entry's actions, and the update
// that an installed client takes from the community's site under Xvfb.

#include "tests/e2e/client_e2e.h"

#include <QMap>

#include <csignal>

namespace vorbix::e2e {

inline const QString DesktopId = QStringLiteral("example.tarnhold.Vorbix");

// The community's key pair of the install tests (RFC 8032 seed: 32 bytes 0x2a) and a
// site.ini that trusts it.
inline const QByteArray CommunitySecretKey =
    "2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a\n";
inline const QByteArray CommunitySiteIni =
    "[Site]\r\nSiteBase=http://www.tarnhold.example\r\n"
    "UpdatePublicKey=197f6b23e16c8532c6abc838facd5ea789be0c76b2920334039bfa8b3d368d61\r\n";
// The serial of the release that the archive and the package are packed with.
inline const QByteArray PackedSerial = "7";

inline const QByteArray PlayersSettings = "[Setting]\r\nfirst=false\r\n";
inline const QByteArray PlayersLanguage = "[LNG]\r\ntype=en\r\n";

// The desktop entry's action per server row: its name, its title and what it runs
// after the launcher.
struct JoinAction {
    const char *action;
    const char *name;
    const char *arguments;
};

inline const JoinAction JoinActions[] = {
    {"join-th-aim-awp", "Join TH^AIM/AWP", "--join \"TH^AIM/AWP\""},
    {"join-th-classic", "Join TH^CLASSIC", "--join \"TH^CLASSIC\""},
    {"join-th-fun", "Join TH^FUN", "--join \"TH^FUN\""},
    {"join-th-gungame", "Join TH^GunGame", "--join \"TH^GunGame\""},
    {"join-th-rent", "Join TH^RENT", "--join \"TH^RENT\""},
    {"join-cod-hurtgen-rifle-only", "Join CoD Hurtgen rifle only",
     "--join \"CoD Hurtgen rifle only\""},
    {"join-cod-rent", "Join CoD RENT", "--join \"CoD RENT\""},
    {"join-cod2-1-0-public-server", "Join CoD2 1.0 Public server",
     "--join \"CoD2 1.0 Public server\""},
    {"join-cod2-v1-0-rent", "Join COD2 v1.0 RENT", "--join \"COD2 v1.0 RENT\""},
    {"join-cod2-1-3-no-fog", "Join CoD2 1.3 No fog", "--join \"CoD2 1.3 No fog\""},
    {"join-cod2-v1-3-rent", "Join COD2 v1.3 RENT", "--join \"COD2 v1.3 RENT\""},
    {"join-avp2", "Join AVP2", "--join \"AVP2\""},
    {"join-ut", "Join UT", "--join \"UT\""},
    {"join-ut2004", "Join UT2004", "--join \"UT2004\""},
};

struct Outcome {
    int exitCode = -1;
    QString output;
};

// A program run in a temporary home, as the player who owns it.
inline Outcome runAt(const QString &home, const QString &program, const QStringList &args,
                     const QProcessEnvironment &extra = {}, int milliseconds = 300000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("DESTDIR");
    environment.remove("XDG_DATA_HOME");
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(milliseconds);
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The build packed by a CPack generator into a folder, with the site.ini and serial given
// (the build's own when empty).
inline Outcome pack(const QString &generator, const QString &packages, const QString &siteIni,
                    const QByteArray &serial) {
    QStringList args{"-G", generator, "-B", packages};
    args << "--config" << VORBIX_BUILD_DIR "/CPackConfig.cmake";
    if (!siteIni.isEmpty())
        args << "-D"
             << "CPACK_VORBIX_SITE_INI=" + siteIni;
    if (!serial.isEmpty())
        args << "-D"
             << "CPACK_VORBIX_RELEASE_SERIAL=" + serial;
    QDir().mkpath(packages);
    return runAt(packages, VORBIX_CPACK, args);
}

// Sections of a desktop entry: section name -> key -> value.
inline QMap<QString, QMap<QString, QString>> parseDesktopEntry(const QString &path) {
    QMap<QString, QMap<QString, QString>> sections;
    QString section;
    for (const QString &line : QString::fromUtf8(readFile(path)).split('\n')) {
        if (line.startsWith('[') && line.endsWith(']'))
            section = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            sections[section][line.section('=', 0, 0)] = line.section('=', 1);
    }
    return sections;
}

// The desktop entry passes the desktop's validator, starts the launcher, carries the
// windows' class and joins every row through it.
inline void expectTheDesktopEntry(const QString &entry, const QString &launcher) {
    const Outcome desktop = runAt(QDir::tempPath(), "desktop-file-validate", {entry});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    EXPECT_EQ(desktop.output, "") << "hints and warnings count too";
    const auto sections = parseDesktopEntry(entry);
    const QString quoted = '"' + launcher + '"';
    EXPECT_EQ(sections["Desktop Entry"]["Exec"], quoted);
    EXPECT_EQ(sections["Desktop Entry"]["Icon"], DesktopId);
    EXPECT_EQ(sections["Desktop Entry"]["StartupWMClass"], "Vorbix");
    QStringList actions;
    for (const JoinAction &join : JoinActions) {
        SCOPED_TRACE(join.action);
        actions.append(join.action);
        const auto section = sections.value(QStringLiteral("Desktop Action ") + join.action);
        EXPECT_EQ(section.value("Name"), join.name);
        EXPECT_EQ(section.value("Exec"), quoted + ' ' + join.arguments);
    }
    EXPECT_EQ(sections["Desktop Entry"]["Actions"], actions.join(';') + ';');
}

// The community's site with its later release of Vorbix, signed with the community's key,
// on the demo site server: the release brings a new button sound and a readme.
class CommunitySite {
    QString folder_, key_;
    QProcess server_;

public:
    CommunitySite(const QString &folder, const QString &key)
        : folder_(folder)
        , key_(key) {
        QDir().mkpath(folder_);
        EXPECT_EQ(QProcess::execute("cp", {"-r", VORBIX_DEMO_SITE, root}), 0);
        writeFile(folder_ + "/release/press.wav", NewCue);
        writeFile(folder_ + "/release/readme-1.8.4.txt", "Vorbix 1.8.4\n");
    }
    ~CommunitySite() { stopProcess(server_); }

    // The client of the release, the first later version unless said: the release's version
    // is its client's, and the updated folder no longer offers it. A version is published once.
    void publish(const QString &serial, const QString &version = VORBIX_LATER_VERSION_1) {
        QFile::remove(folder_ + "/release/Vorbix");
        EXPECT_TRUE(QFile::copy(VORBIX_RELEASES_DIR "/" + version + "/Vorbix",
                                folder_ + "/release/Vorbix"));
        runTool({"publish", "--key", key_, "--new1", "Nový zvuk tlačítek", "--new2",
                 "New button sound", "--from", folder_ + "/release", "--to",
                 root + "/serverstatus/update", "--serial", serial});
    }

    // The site served, and the app folder's site.ini pointed at it with the community's key.
    void serveTo(const QString &app) {
        const QByteArray base = startSite(server_, root).toUtf8();
        writeFile(app + "/site.ini", "[Site]\nSiteBase=" + base + "\nSiteBaseBare=" + base +
                                         "\nForumBase=" + base + "/forum\nAuthorPageUrl=" + base +
                                         "/author/\n");
        runTool({"pubkey", key_, "--site-ini", app + "/site.ini"});
    }

    const QByteArray NewCue = readFile(VORBIX_APP_DIR "/tada.wav");
    const QString root = folder_ + "/site";
};

// The client started as the desktop starts it, through the launcher from the home folder:
// it offers the site's release, the player takes it, the updater installs it into the app
// folder, and Exit starts the client of that folder again, now of the later release, which
// offers nothing.
// Screenshots named <shots>_...;
// extra: more of the launcher's environment.
inline void takeTheOfferedRelease(QProcess &client, const QString &launcher, const QString &home,
                                  const QString &app, const QString &shots,
                                  const QProcessEnvironment &extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("XDG_DATA_HOME");
    environment.insert("HOME", home);
    environment.insert(extra);
    const auto updaterRuns = [&] {
        return !processesOf(app + "/vorbix_update").empty();
    };
    const auto clientRuns = [&] {
        return !processesOf(app + "/Vorbix").empty();
    };
    client.setProcessEnvironment(environment);
    client.setWorkingDirectory(home);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(launcher, {});
    ASSERT_TRUE(client.waitForStarted());
    const QString offer = waitForWindowWhile(NewVersionTitle, [&] {
        client.waitForFinished(0); // takes note of an exit
        return client.state() != QProcess::NotRunning;
    });
    ASSERT_FALSE(offer.isEmpty()) << "the installed client never offered the release (exit code "
                                  << client.exitCode() << ")";
    // The class that the desktop entry's StartupWMClass names, however it was started.
    EXPECT_TRUE(windowProperty(offer, "WM_CLASS").endsWith(", \"Vorbix\""))
        << windowProperty(offer, "WM_CLASS").toStdString();
    EXPECT_FALSE(processesOf(app + "/Vorbix").empty())
        << "the client runs from " << app.toStdString();
    QThread::msleep(3000);
    screenshot(shots + "_installed_client");

    clickAt(offer, YesButton);
    ASSERT_TRUE(client.waitForFinished(60000)) << "the client did not close";
    const QString updater = waitForWindowWhile(UpdaterTitle, updaterRuns);
    ASSERT_FALSE(updater.isEmpty()) << "the installed updater never appeared";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(app + "/list.inf"); }));
    clickAt(updater, LogBox);
    ASSERT_TRUE(clickUntil(updater, StartButton, [&] { return !QFile::exists(app + "/list.inf"); }))
        << "the update run never ended";
    QThread::msleep(500);
    screenshot(shots + "_updated");

    clickAt(updater, ExitButton);
    EXPECT_TRUE(waitFor([&] { return !updaterRuns(); })) << "Exit did not end the updater";
    ASSERT_TRUE(waitFor(clientRuns)) << "the client was not started again";
    const QString again = waitForWindowWhile(
        QStringLiteral("Tarnhold Game Client - " VORBIX_LATER_VERSION_1), clientRuns);
    EXPECT_FALSE(again.isEmpty()) << "the restarted client never came up";
    EXPECT_TRUE(waitFor([&] {
        return readFile(app + "/update.dat") == "[Setting]\r\nready=false\r\n";
    })) << "the restarted client still finds a new release";
    QThread::msleep(1000);
    screenshot(shots + "_restarted");
    for (const pid_t pid : processesOf(app + "/Vorbix"))
        ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !clientRuns(); }));
}

} // namespace vorbix::e2e
