#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace vorbix {

// The caption of a path field whose path was never chosen.
inline const QString PathPlaceholder = QStringLiteral("cesta");

// What became of a start. Anything but Started means nothing was started.
enum class LaunchOutcome {
    Started,
    PathNotChosen, // the path is still the settings' placeholder, or empty
    FileMissing,
    NotExecutable,
    WineMissing, // a Windows program, and no Wine to run it
    Refused,     // the system would not start it
};

// A short reason for the player, in Czech and in English.
struct LaunchReason {
    QString czech;
    QString english;
};
LaunchReason launchReason(LaunchOutcome outcome);

// Starts an executable detached with a parameter string, never waiting for it.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters) = 0;
};

// How a path is started: the program that runs, its arguments, its working folder
// and, for a Windows program inside a Wine prefix, that prefix.
struct LaunchPlan {
    LaunchOutcome outcome = LaunchOutcome::Started;
    QString program;
    QStringList arguments;
    QString workingFolder;
    QString winePrefix;
};

// The start as the platform opens a file: a Windows program (".exe", ".com",
// ".bat") through Wine, anything else directly when it may be executed. wineCommand
// is the player's choice of Wine (a path or a name looked up in PATH); empty means
// "wine". Only checks the file system; starts nothing.
LaunchPlan planLaunch(const QString &path, const QString &parameters,
                      const QString &wineCommand = QString());

// The real one: no shell is involved, and nothing of the paths or parameters (they
// hold passwords) is written anywhere. wineCommand is asked at every start.
class ProcessLauncher : public Launcher {
public:
    explicit ProcessLauncher(std::function<QString()> wineCommand = {});
    LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters) override;

private:
    std::function<QString()> wineCommand_;
};

QString workingFolderOf(const QString &path);
QStringList splitParameters(const QString &parameters);
bool isWindowsProgram(const QString &path);
// The nearest folder above file that holds drive_c and system.reg, or empty.
QString winePrefixOf(const QString &file);

// Opens a web address in the user's default browser.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

// The real one; refuses anything but http and https addresses.
class DesktopBrowserOpener : public BrowserOpener {
public:
    void open(const QUrl &url) override;
};

} // namespace vorbix
