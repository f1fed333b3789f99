#pragma once

#include "common/early_end.h"
#include "common/games/game_plan.h"
#include "common/launch_outcome.h"
#include "common/launch_plan.h"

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

// The real one: runs the plan of games::planLaunch, with no shell involved, and writes
// nothing of the paths or parameters (they hold passwords) anywhere. wineCommand (data.dat's
// choice of Wine) is asked at every start.
class ProcessLauncher : public Launcher {
public:
    explicit ProcessLauncher(std::function<QString()> wineCommand = {},
                             games::OwnerLookup owners = {});
    LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters,
                                   EarlyEndHandler onEarlyEnd = {}) override;

private:
    std::function<QString()> wineCommand_;
    games::OwnerLookup owners_;
};

QString workingFolderOf(const QString &path);
QStringList splitParameters(const QString &parameters);
bool isWindowsProgram(const QString &path);
// The nearest folder above file that holds drive_c and system.reg, or empty (Linux).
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
