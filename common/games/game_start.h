#pragma once

#include "common/games/found_game.h"
#include "common/games/game_finder.h"
#include "common/launcher.h"

#include <functional>

namespace vorbix::games {

// The launch of file as its owner starts it, with the row's parameters after the
// owner's own words. playersWine is data.dat's choice of Wine (empty: "wine"), for a
// Wine start whose owner names no Wine build of its own.
LaunchPlan planStart(const Start &start, const QString &file, const QString &parameters,
                     const QString &playersWine);

// For ProcessLauncher: at each start, the owners of the player's games are read anew
// from places (Steam may have installed or removed a game meanwhile).
OwnerPlanner ownerPlanner(std::function<Places()> places);

// How a join would start file, in words: "steam -applaunch 10 <parameters>".
QString describeStart(const Start &start, const QString &file);

} // namespace vorbix::games
