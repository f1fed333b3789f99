#pragma once

#include "common/games/found_game.h"
#include "common/launch_plan.h"

#include <functional>
#include <optional>

namespace vorbix::games {

// Who starts a file: its owner in the launchers' records, or none.
using OwnerLookup = std::function<std::optional<Owner>(const QString &file)>;

// The one plan of a start, which the join runs and --find-games prints: the path as its
// field shows it, the row's parameter string, data.dat's choice of Wine (empty: "wine")
// and the owners of the player's games. A file that a launcher owns starts as that
// launcher starts it; any other Windows program through Wine, in the prefix that holds
// it (a drive path: in the player's prefix); anything else directly, when it may be
// executed. Only looks at the file system; starts nothing.
LaunchPlan planLaunch(const QString &path, const QString &parameters,
                      const QString &playersWine = {}, const OwnerLookup &owners = {});

// How an owner's way runs file, found on disk.
LaunchPlan planOwnedStart(const Start &start, const QString &file, const QStringList &parameters,
                          const QString &playersWine);

} // namespace vorbix::games
