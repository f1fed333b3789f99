#pragma once

#include "common/launcher.h"

namespace vorbix {

// Starts the plan's program in a session of its own, with no shell in between and
// with only our standard input, output and error (Wine's standard error goes to a
// pipe of ours), and returns at once: false when the system refused it, or, on Windows,
// when it is a batch file whose words cmd.exe would read as more than words. An end within
// EarlyEndWindow after the start is told to onEarlyEnd, with the start of Wine's
// output where it runs through Wine. That output is read as it comes whoever reads
// our standard error, so Wine never waits on us. The program is never stopped or held: it
// is reaped when it ends and outlives the client.
bool startProgram(const LaunchPlan &plan, EarlyEndHandler onEarlyEnd);

} // namespace vorbix
