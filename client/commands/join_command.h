#pragma once

#include <QString>
#include <QStringList>

namespace vorbix {

// Vorbix --join "<row caption>" [--password <text>]: a running client joins as a click
// on the row does, and the command waits for its answer; with none, the command starts
// that row's game itself as the click would (the path from data.dat, the row's
// parameters, the same start, Wine included), without a window, a sound or the web
// engine. Either way the answer comes after the game's first seconds. A client that
// holds the name and does not answer is never joined for: the command then fails.
bool isJoinCommand(const QStringList &arguments);
bool isJoinCommand(int argc, char **argv);

// The captions that --join takes, in the list's order, separated by commas.
QString joinableServers();

// Returns the exit code: 0 the game started (by the client or the command), 1 the start
// failed or the client did not answer (why goes to standard error, and when the command
// started it, to the desktop's notifications), 2 a wrong command line.
int runJoinCommand(int argc, char **argv);

} // namespace vorbix
