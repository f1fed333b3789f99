#pragma once

#include <QString>
#include <QStringList>

namespace vorbix {

// Vorbix --join "<row caption>" [--password <text>]: a running client joins as a click
// on the row does; with none, the command starts that row's game itself as the click
// would (the path from data.dat, the row's parameters, the same start, Wine included),
// without a window, a sound or the web engine, and stays for its first seconds.
bool isJoinCommand(const QStringList &arguments);
bool isJoinCommand(int argc, char **argv);

// The captions that --join takes, in the list's order, separated by commas.
QString joinableServers();

// Returns the exit code: 0 started (or handed over), 1 the start failed (why goes to
// standard error and the desktop's notifications), 2 a wrong command line.
int runJoinCommand(int argc, char **argv);

} // namespace vorbix
