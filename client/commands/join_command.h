#pragma once

#include <QString>
#include <QStringList>

namespace vorbix {

// Vorbix --join "<row caption>" [--password <text>]: starts that row's game as a
// click on its join button does (the path from data.dat, the row's parameters, the
// same start, Wine included), without a window, a sound or the web engine.
bool isJoinCommand(const QStringList &arguments);
bool isJoinCommand(int argc, char **argv);

// The captions that --join takes, in the list's order, separated by commas.
QString joinableServers();

// Returns the exit code: 0 started, 1 the start failed (why goes to standard error),
// 2 a wrong command line.
int runJoinCommand(int argc, char **argv);

} // namespace vorbix
