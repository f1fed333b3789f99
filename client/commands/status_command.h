#pragma once

#include "client/commands/command_line.h"

#include <QStringList>

#include <optional>

namespace vorbix {

// "Vorbix --status [--json]": one round over the catalogue's servers, printed, and
// no window, sound or web engine. Read before anything else of the client starts.
using StatusCommand = PrintingCommand;

// The status command when the arguments start with "--status", or none: then the
// client starts as ever (or runs another command).
std::optional<StatusCommand> statusCommand(const QStringList &arguments);
std::optional<StatusCommand> statusCommand(int argc, char **argv);

// Runs the command with its own core application; returns the exit code.
int runStatusCommand(int argc, char **argv, const StatusCommand &command);

} // namespace vorbix
