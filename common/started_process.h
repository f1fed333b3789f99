#pragma once

#include "common/launcher.h"

#include <QProcessEnvironment>

namespace vorbix {

// Keeps the variables the program was started with, before anything of its own (the
// web engine, Qt) sets more for itself: every later start gets those, plus its plan's.
// Until it is called, a start gets the variables as they are then.
void keepStartEnvironment();
QProcessEnvironment startEnvironment();

// Starts the plan's program in a session of its own, with no shell in between and
// with only our standard input, output and error (Wine's standard error goes to a
// pipe of ours), and returns at once: false when the system refused it, or, on Windows,
// when it is a batch file whose words cmd.exe would read as more than words. An end within
// EarlyEndWindow after the start is told to onEarlyEnd, with the start of Wine's
// output where it runs through Wine. That output is read as it comes whoever reads
// our standard error: the first RelayedWineOutput bytes of a start go on to our standard
// error, the rest is dropped and counted in one line there when the output ends. What
// is dropped is taken a pipe-full at a time with pauses, so that a flood costs the
// client little; only a Wine that writes more than about 100 MB/s waits. The program is never
// stopped: it is reaped when it ends and outlives the client.
constexpr qsizetype RelayedWineOutput = 1024 * 1024;

bool startProgram(const LaunchPlan &plan, EarlyEndHandler onEarlyEnd);

} // namespace vorbix
