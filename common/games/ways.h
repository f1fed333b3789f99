#pragma once

#include "common/games/found_game.h"
#include "common/launch_plan.h"

namespace vorbix::games {

// One function a way of starting, each in a file of its own. The row's parameters,
// already split into words, follow the owner's words and the game's file unchanged.

// The file itself, when it may be executed, in folder.
LaunchPlan planNativeStart(const QString &file, const QStringList &parameters,
                           const QString &folder);

// Through a Wine build: start.program (empty: playersWine, a path or a name looked up in
// PATH; empty too: "wine"), start.words, the file, the parameters, in start.winePrefix
// (empty: none set), in folder. Refuses what cannot run: no Wine, no Windows program,
// a 32-bit program where that Wine has no 32-bit support.
LaunchPlan planWineStart(const Start &start, const QString &file, const QStringList &parameters,
                         const QString &playersWine, const QString &folder);

// Through a Proton build ("proton run <file>") or through umu-run with the Proton build in
// its variables; in the game's folder.
LaunchPlan planProtonStart(const Start &start, const QString &file, const QStringList &parameters);

// Through Steam: "steam -applaunch <appid>" and the parameters; Steam starts the file.
LaunchPlan planSteamStart(const Start &start, const QString &file, const QStringList &parameters);

} // namespace vorbix::games
