#pragma once

#include "common/games/found_game.h"
#include "common/launch_plan.h"

#include <optional>

// What the one plan of a start does differently on each system (game_plan_linux.cpp,
// game_plan_windows.cpp): where a path's file lies, how a file nobody owns starts, and
// the ways that only one system has.
namespace vorbix::games {

// A path's file, as found on disk, and the Wine prefix a drive path put it in (Linux).
struct LocatedFile {
    QString file;
    QString winePrefix;
};

// Empty when a drive path names a drive that the player's Wine prefix does not have.
std::optional<LocatedFile> locateFile(const QString &path);

// A file no launcher owns: on Linux a Windows program through Wine, in the prefix that
// holds it; anything else, and on Windows every program, directly in the folder of its path.
LaunchPlan planUnownedStart(const QString &path, const LocatedFile &located,
                            const QStringList &parameters, const QString &playersWine);

// The ways through Wine, Proton and umu-run (Linux only).
LaunchPlan planWineWay(const Start &start, const QString &file, const QStringList &parameters,
                       const QString &playersWine);

// A bare name is looked for in our own folder first, then in PATH, as a shell would.
QString resolvedFile(const QString &path);
// The folder of a file, with its trailing separator.
QString folderOf(const QString &file);

} // namespace vorbix::games
