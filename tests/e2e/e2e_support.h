#pragma once

// Helpers of the end-to-end tests: files, bounded waits, the demo site server, and
// xdotool driving real windows under Xvfb.
#include "common/version.h"
#include "tests/support/screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <vector>

namespace vorbix::e2e {

// The main window's caption of the client under test, this build.
inline const QString MainTitle =
    QStringLiteral("Tarnhold Game Client - ") + QLatin1String(ClientVersion);
// version.inf of a site whose release is the client under test: it offers nothing.
inline const QByteArray CurrentVersionInf =
    QByteArray("[Setting]\r\nver=") + ClientVersion + "\r\n";

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Polls until the condition holds; bounded.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(100);
    }
    return true;
}

inline QString xdotool(const QStringList &args) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The first visible window whose title matches the pattern exactly; empty if none.
inline QString visibleWindow(const QString &title) {
    return xdotool(
               {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"})
        .section('\n', 0, 0);
}

inline QString waitForWindow(const QString &title, int milliseconds = 120000) {
    QString window;
    waitFor(
        [&] {
            window = visibleWindow(title);
            return !window.isEmpty();
        },
        milliseconds);
    return window;
}

// Without a window manager a window's own X window is its client area.
// As a person clicks: the pointer arrives, the window sees it move there, then the button.
inline void clickAt(const QString &window, QPoint at) {
    xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(200);
    xdotool({"click", "1"});
}

// The running processes whose executable is exactly this file. The client starts
// the updater detached, so the test knows it only this way.
inline std::vector<pid_t> processesOf(const QString &executable) {
    const QString target = QFileInfo(executable).canonicalFilePath();
    std::vector<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const pid_t pid = entry.toInt(&isProcess);
        if (isProcess && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == target)
            found.push_back(pid);
    }
    return found;
}

// Waits for the window only while its program runs, so that a program that has died
// fails the test at once.
inline QString waitForWindowWhile(const QString &title, const std::function<bool()> &running) {
    QString window;
    waitFor(
        [&] {
            window = visibleWindow(title);
            return !window.isEmpty() || !running();
        },
        120000);
    return window;
}

// Clicks until the click has shown its effect: a button that its program enables a
// moment later is pressed as soon as it takes the click. Bounded.
inline bool clickUntil(const QString &window, QPoint at, const std::function<bool()> &effect) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        clickAt(window, at);
        if (waitFor(effect, 1000))
            return true;
    }
    return false;
}

// A key typed into the window as a person does: the window has the focus. (Keys sent
// to a window with "key --window" can stay down on the server and repeat.)
inline void pressKey(const QString &window, const QString &key) {
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", key});
}

using vorbix::testing::screenshot;

inline quint16 unusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Starts the demo site server over root; returns its base address.
inline QString startSite(QProcess &site, const QString &root) {
    site.start(VORBIX_SITE_SERVER, {"--root", root});
    EXPECT_TRUE(site.waitForStarted());
    EXPECT_TRUE(site.waitForReadyRead(10000));
    const auto match =
        QRegularExpression("Listening on (http://\\S+)").match(QString::fromUtf8(site.readLine()));
    EXPECT_TRUE(match.hasMatch());
    return match.captured(1);
}

// Ends a program the test started: asked first, then forced.
// openbox on the test's display, as a player's desktop has a window manager: windows
// minimise and come back only with one. Returns once it manages the screen. The mark
// of an earlier one goes first, so that only this one's counts.
inline bool startWindowManager(QProcess &windowManager) {
    QProcess unmark;
    unmark.start(QStringLiteral("xprop"), {"-root", "-remove", "_NET_SUPPORTING_WM_CHECK"});
    unmark.waitForFinished(5000);
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager.waitForStarted())
        return false;
    return waitFor(
        [&windowManager] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(5000);
            return windowManager.state() == QProcess::Running &&
                   xprop.readAllStandardOutput().contains("window id");
        },
        20000);
}

// A property of a window as xprop prints it.
inline QString windowProperty(const QString &window, const QString &property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", window, property});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// Minimised (iconic) under a window manager.
inline bool isMinimised(const QString &window) {
    return windowProperty(window, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_HIDDEN");
}

inline void stopProcess(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished();
}

// A Wine prefix of the test program's own, in a folder called name: made on first use
// (10 to 40 s, so once a program) without Wine's installers, ended with the program.
class TestWinePrefix {
public:
    explicit TestWinePrefix(const QString &name)
        : path_(home_.filePath(name)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
        environment.insert("WINEPREFIX", path_);
        for (const auto &[program, arguments] :
             {std::pair{"wineboot", QStringList{"--init"}}, {"wineserver", {"-w"}}}) {
            QProcess step;
            step.setProcessEnvironment(environment);
            step.start(program, arguments);
            step.waitForFinished(180000);
        }
    }
    ~TestWinePrefix() { QProcess::execute("env", {"WINEPREFIX=" + path_, "wineserver", "-k"}); }
    TestWinePrefix(const TestWinePrefix &) = delete;
    TestWinePrefix &operator=(const TestWinePrefix &) = delete;

    const QString &path() const { return path_; }

private:
    QTemporaryDir home_;
    QString path_;
};

// The Windows build's app folder that the tests drive under Wine (scripts/test-windows.sh
// names it); empty without one.
inline QString windowsAppDir() {
    return qEnvironmentVariable("VORBIX_WINDOWS_APP_DIR");
}

// Every file below from, copied to the same place below to.
inline void copyFolder(const QString &from, const QString &to) {
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

} // namespace vorbix::e2e
