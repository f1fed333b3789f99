#pragma once

#include <QtGlobal>

#include <map>

namespace vorbix::testing {

// The parent of every running process, by process id, read from /proc.
using ProcessParents = std::map<qint64, qint64>;
ProcessParents processParents();

// How far below ancestor the process stands: 0 for the ancestor itself, 1 for a
// child, 2 for a grandchild; -1 when it does not descend from it.
int generationBelow(const ProcessParents &parents, qint64 pid, qint64 ancestor);

} // namespace vorbix::testing
