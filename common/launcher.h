#pragma once

#include "common/early_end.h"
#include "common/launch_outcome.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorbix {

// The caption of a path field whose path was never chosen.
inline const QString PathPlaceholder = QStringLiteral("cesta");

// Told when a started program ends within EarlyEndWindow; EarlyEnd::failed() tells
// a start that did not last from a launcher that handed over to the game.
using EarlyEndHandler = std::function<void(const EarlyEnd &)>;

// Starts an executable detached with a parameter string, never waiting for it. With
// onEarlyEnd, a program that ends within its first seconds is told there.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters,
                                           EarlyEndHandler onEarlyEnd = {}) = 0;
};

// How a path is started: the program that runs, its arguments, its working folder
// and, for a Windows program inside a Wine prefix, that prefix.
struct LaunchPlan {
    LaunchOutcome outcome = LaunchOutcome::Started;
    QString program;
    QStringList arguments;
    QString workingFolder;
    QString winePrefix;
    QList<QPair<QString, QString>> environment; // further variables, set after WINEPREFIX
    bool throughWine = false;
    bool throughSteam = false;
    WindowsBitness bitness = WindowsBitness::Unknown; // of a Windows program
};

// The start of a file that a program owns the way that program starts it (a game of a
// Steam library through Steam, a Lutris game with its Wine build), or none when no
// program owns it. Called with the file as located on disk.
using OwnerPlanner = std::function<std::optional<LaunchPlan>(
    const QString &file, const QString &parameters, const QString &wineCommand)>;

// The start as the platform opens a file: a Windows program (".exe", ".com",
// ".bat") through Wine, anything else directly when it may be executed. A path with a
// drive letter names a file inside the player's Wine prefix. wineCommand is the
// player's choice of Wine (a path or a name looked up in PATH); empty means "wine".
// Only checks the file system; starts nothing.
// owner, where given, plans the start of a file that a program owns.
LaunchPlan planLaunch(const QString &path, const QString &parameters,
                      const QString &wineCommand = QString(), const OwnerPlanner &owner = {});

// A native program's start: the file itself, when it may be executed, in folder.
LaunchPlan planNativeProgram(const QString &file, const QStringList &arguments,
                             const QString &folder);

// A Windows program's start through wine (a path, or a name looked up in PATH; empty:
// "wine"): the words before the file, then the file, then the arguments, in prefix
// (empty: none set). Refuses what cannot run, as planLaunch does.
LaunchPlan planWindowsProgram(const QString &file, const QStringList &wordsBefore,
                              const QStringList &arguments, const QString &wine,
                              const QString &prefix);

// The real one: no shell is involved, and nothing of the paths or parameters (they
// hold passwords) is written anywhere. wineCommand is asked at every start.
class ProcessLauncher : public Launcher {
public:
    explicit ProcessLauncher(std::function<QString()> wineCommand = {}, OwnerPlanner owner = {});
    LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters,
                                   EarlyEndHandler onEarlyEnd = {}) override;

private:
    std::function<QString()> wineCommand_;
    OwnerPlanner owner_;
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

// The real one; refuses anything but http and https addresses with a host and without
// a user name or password.
class DesktopBrowserOpener : public BrowserOpener {
public:
    void open(const QUrl &url) override;
};

} // namespace vorbix
