#pragma once

#include "client/commands/command_line.h"

#include <QStringList>

#include <optional>

namespace vorbix {

// "Vorbix --find-games [--json]": what the settings window would find for each path
// field, where it comes from and how a join would start it; no window, no display.
using FindGamesCommand = PrintingCommand;

// The command when the arguments start with "--find-games", or none.
std::optional<FindGamesCommand> findGamesCommand(const QStringList &arguments);

// Runs the command; returns the exit code.
int runFindGamesCommand(int argc, char **argv, const FindGamesCommand &command);

} // namespace vorbix
