// An update of the Windows build under Wine on Xvfb, from a loopback site: a release made
// of the Windows programs is published and verified on Linux by the real release tool
// (its version read from Vorbix.exe's version resource), the client finds it and waits at
// its offer while the updater, started beside it, replaces Vorbix.exe, vorbix_update.exe
// (its own running file) and Qt6Core.dll (which both have loaded); Exit starts the new
// client, and the old files that could not be removed go at a later start. A player of the
// release before takes the changed files through their patches.

#include "common/version.h"
#include "tests/e2e/client_e2e.h"
#include "tests/support/file_tree.h"

#include <map>

// Failures show files by their size and first bytes.
inline void PrintTo(const QByteArray &bytes, std::ostream *out) {
    *out << bytes.size() << " bytes " << bytes.left(16).toHex().toStdString();
}
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vorbix::e2e {
namespace {

using testing::filesBelow;

// Without a window manager Wine draws the frame itself, inside the X window: a tool
// window's client area starts this far in.
constexpr QPoint WineToolFrame{4, 20};

QByteArray utf16(const QByteArray &latin1) {
    const QString text = QString::fromLatin1(latin1);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The built client as a later release: its version, as its code and its version resource
// hold it, changed in the last character, so that only the new program says the new one.
QByteArray laterVersion() {
    QByteArray version(ClientVersion);
    version.back() = version.back() == '9' ? '0' : char(version.back() + 1);
    return version;
}

QByteArray asLaterRelease(QByteArray program) {
    program.replace(QByteArray(ClientVersion), laterVersion());
    program.replace(utf16(ClientVersion), utf16(laterVersion()));
    return program;
}

class WindowsUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        if (windowsAppDir().isEmpty())
            GTEST_SKIP() << "VORBIX_WINDOWS_APP_DIR names no Windows build";
        ASSERT_TRUE(dir.isValid());
        copyFolder(windowsAppDir(), app);
        ASSERT_TRUE(QFileInfo(app + "/Vorbix.exe").isFile());
        writeFile(siteRoot + "/serverstatus/statistic/pocet.inc", "4711");
        writeFile(siteRoot + "/serverstatus/statistic/online/online.inc", "3");
        writeFile(app + "/data.dat", "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n");
    }

    void TearDown() override {
        if (prefix)
            QProcess::execute("env", {"WINEPREFIX=" + prefix->path(), "wineserver", "-k"});
        for (QProcess *process : {&client, &updater, &nextStart, &site})
            stopProcess(*process);
    }

    // A release of these files, published by the real tool into the site's update folder
    // with the fixture's key.
    QByteArray publish(const std::map<QString, QByteArray> &files, quint64 serial) {
        if (!QFileInfo::exists(key))
            runTool({"keygen", key});
        QDir(releaseFolder).removeRecursively();
        for (const auto &[name, bytes] : files)
            writeFile(releaseFolder + "/" + name, bytes);
        writeFile(releaseFolder + "/release.dat",
                  "[Setting]\r\nserial=" + QByteArray::number(serial) + "\r\n");
        return runTool({"publish", "--key", key, "--new1", "Opravy", "--new2", "Fixes", "--from",
                        releaseFolder, "--to", updateFolder});
    }

    // The site served, and the app folder's site.ini naming it and trusting the key; what
    // verify says of the published release.
    QByteArray serveSite() {
        const QString base = startSite(site, siteRoot);
        const QByteArray b = base.toUtf8();
        writeFile(app + "/site.ini", "[Site]\r\nSiteBase=" + b + "\r\nSiteBaseBare=" + b +
                                         "\r\nForumBase=" + b + "/forum\r\nAuthorPageUrl=" + b +
                                         "/author/\r\n");
        runTool({"pubkey", key, "--site-ini", app + "/site.ini"});
        return runTool({"verify", updateFolder, "--site-ini", app + "/site.ini"});
    }

    // The release, published over nothing before it.
    QByteArray publishRelease() {
        const QByteArray published = publish(release, BuiltSerial + 1); // makes the key
        return published + '\n' + serveSite();
    }

    void start(QProcess &process, const QString &program) {
        if (!prefix)
            prefix = std::make_unique<TestWinePrefix>(QStringLiteral("prefix"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEPREFIX", prefix->path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path()); // each program finds its folder by itself
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("wine", {app + "/" + program});
        ASSERT_TRUE(process.waitForStarted());
    }

    // The updater started and its run, begun with Start, waited for to its end; its window
    // is left open, a screenshot taken.
    void runUpdate(QString &window, const char *screenshotName) {
        start(updater, "vorbix_update.exe");
        window = waitForWindowWhile(UpdaterTitle, [&] { return running(updater); });
        ASSERT_FALSE(window.isEmpty()) << "the updater never appeared";
        ASSERT_TRUE(waitFor([&] { return QFile::exists(app + "/list.inf"); }))
            << "the updater never fetched the file list";
        clickAt(window, LogBox + WineToolFrame);
        ASSERT_TRUE(clickUntil(window, StartButton + WineToolFrame, [&] {
            return !QFile::exists(app + "/list.inf");
        })) << "the update run never ended";
        QThread::msleep(500);
        screenshot(screenshotName);
    }

    bool running(QProcess &process) {
        process.waitForFinished(0); // takes note of an end
        return process.state() != QProcess::NotRunning;
    }

    QTemporaryDir dir;
    const QString app = dir.filePath("app");
    const QString releaseFolder = dir.filePath("release");
    const QString siteRoot = dir.filePath("site");
    const QString updateFolder = siteRoot + "/serverstatus/update";
    const QString key = dir.filePath("release.key");
    const std::map<QString, QByteArray> old{
        {"Qt6Core.dll", readFile(windowsAppDir() + "/Qt6Core.dll")},
        {"Vorbix.exe", readFile(windowsAppDir() + "/Vorbix.exe")},
        {"press.wav", readFile(windowsAppDir() + "/press.wav")},
        {"vorbix_update.exe", readFile(windowsAppDir() + "/vorbix_update.exe")}};
    // Both programs and the library run and load as well: bytes after an image are no part
    // of it.
    const std::map<QString, QByteArray> release{
        {"Qt6Core.dll", old.at("Qt6Core.dll") + "later"},
        {"Vorbix.exe", asLaterRelease(old.at("Vorbix.exe"))},
        {"press.wav", readFile(windowsAppDir() + "/tada.wav")},
        {"vorbix_update.exe", old.at("vorbix_update.exe") + "later"}};
    std::unique_ptr<TestWinePrefix> prefix;
    QProcess site, client, updater, nextStart;
};

TEST_F(WindowsUpdate, ReplacesBothRunningProgramsAndExitStartsTheNewClient) {
    ASSERT_NE(release.at("Vorbix.exe"), old.at("Vorbix.exe")) << "no version in the client";
    const QByteArray version = laterVersion();
    const QByteArray serial = QByteArray::number(BuiltSerial + 1);
    EXPECT_EQ(publishRelease(),
              "left out release.dat: the install's own record\npublished " + version + " (serial " +
                  serial + "): 4 files into " + siteRoot.toUtf8() +
                  "/serverstatus/update\nverified " + version + " (serial " + serial +
                  "): 4 files signed with the key of " + app.toUtf8() + "/site.ini");

    // The client finds the release and waits at its offer.
    start(client, "Vorbix.exe");
    ASSERT_FALSE(waitForWindowWhile(NewVersionTitle, [&] { return running(client); }).isEmpty())
        << "the client never offered the release";
    EXPECT_EQ(readFile(app + "/update.dat"), "[Setting]\r\nready=true\r\n");

    // The updater beside it: Start replaces the running client's file, its own and the
    // library that both have loaded.
    QString window;
    ASSERT_NO_FATAL_FAILURE(runUpdate(window, "windows-update-done"));
    ASSERT_TRUE(running(client) && running(updater)) << "a program ended during its update";
    for (const auto &[name, bytes] : release)
        EXPECT_EQ(readFile(app + "/" + name), bytes) << name.toStdString();
    EXPECT_EQ(readFile(app + "/release.dat"), "[Setting]\r\nserial=" + serial + "\r\n");
    EXPECT_FALSE(QFileInfo::exists(app + "/.vorbix-staging"));
    // Slots in the order publish lists them: Qt6Core.dll, Vorbix.exe, press.wav,
    // vorbix_update.exe. The old cue went; what runs or is loaded waits aside.
    EXPECT_EQ(filesBelow(app + "/.vorbix-staging.old"),
              (std::map<QString, QByteArray>{{"old0.1", old.at("Qt6Core.dll")},
                                             {"old1.1", old.at("Vorbix.exe")},
                                             {"old3.1", old.at("vorbix_update.exe")}}));

    // The player ends the old client; Exit starts the client again: the new one.
    client.kill();
    ASSERT_TRUE(client.waitForFinished(30000));
    clickAt(window, ExitButton + WineToolFrame);
    EXPECT_TRUE(updater.waitForFinished(30000)) << "Exit did not end the updater";
    const QString newMain = waitForWindow("Tarnhold Game Client - " + QString(version), 180000);
    ASSERT_FALSE(newMain.isEmpty()) << "the client of the release did not start";
    // Of the release's version, it finds nothing to update.
    EXPECT_TRUE(waitFor([&] {
        return readFile(app + "/update.dat") == "[Setting]\r\nready=false\r\n" &&
               !QFile::exists(app + "/version.inf");
    })) << readFile(app + "/update.dat").toStdString();
    screenshot("windows-update-new-client");

    // Once no program holds them, the next start of either program removes the old files.
    QProcess::execute("env", {"WINEPREFIX=" + prefix->path(), "wineserver", "-k"});
    start(nextStart, "vorbix_update.exe");
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(app + "/.vorbix-staging.old"); }, 60000))
        << "the old files stayed";
    for (const auto &[name, bytes] : release)
        EXPECT_EQ(readFile(app + "/" + name), bytes) << name.toStdString();
}

// The files in place are the last release's: the updater takes the changed programs and
// the library through their patches, built on Linux, and checks what they give. The site
// holds no whole copy of them, so only the patches can bring them.
TEST_F(WindowsUpdate, TakesTheChangedFilesThroughTheirPatches) {
    const quint64 serial = BuiltSerial + 2;
    ASSERT_FALSE(publish(old, BuiltSerial + 1).isEmpty());
    ASSERT_FALSE(publish(release, serial).isEmpty());
    const QByteArray verified = serveSite();
    const QByteArray patched = "Qt6Core.dll (patch), Vorbix.exe (patch), press.wav";
    EXPECT_TRUE(verified.contains("a player of serial " + QByteArray::number(BuiltSerial + 1)))
        << verified.toStdString();
    EXPECT_TRUE(verified.contains(patched)) << verified.toStdString();
    EXPECT_TRUE(verified.endsWith(", vorbix_update.exe (patch)")) << verified.toStdString();
    for (const char *name : {"Qt6Core.dll", "Vorbix.exe", "vorbix_update.exe"})
        ASSERT_TRUE(QFile::remove(updateFolder + "/" + name)) << name;

    // The client's offer, as it leaves it for the updater.
    writeFile(app + "/update.dat", "[Setting]\r\nready=true\r\n");
    writeFile(app + "/version.inf", readFile(updateFolder + "/version.inf"));
    QString window;
    ASSERT_NO_FATAL_FAILURE(runUpdate(window, "windows-update-patched"));
    for (const auto &[name, bytes] : release)
        EXPECT_EQ(readFile(app + "/" + name), bytes) << name.toStdString();
    EXPECT_EQ(readFile(app + "/release.dat"),
              "[Setting]\r\nserial=" + QByteArray::number(serial) + "\r\n");
}

} // namespace
} // namespace vorbix::e2e
