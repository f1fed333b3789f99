/*
 * Takes a picture of the process tree from /proc as a map from child to parent, which
 * generationBelow() then climbs without reading /proc again.
 */
#include "tests/support/process_tree.h"

#include <QDir>
#include <QFile>

namespace vorbix::testing {

namespace {

// "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
qint64 parentOf(const QString &pid) {
    QFile stat("/proc/" + pid + "/stat");
    // A process may end between the listing and this read; its parent is then 0, which ends the
    // climb.
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Skipping ") " leaves "S 1 ...", so the state is field 0 and the parent field 1.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

} // namespace

ProcessParents processParents() {
    ProcessParents parents;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid)
            parents[pid] = parentOf(entry);
    }
    return parents;
}

int generationBelow(const ProcessParents &parents, qint64 pid, qint64 ancestor) {
    for (int generation = 0; pid > 0; ++generation) {
        if (pid == ancestor)
            return generation;
        const auto parent = parents.find(pid);
        if (parent == parents.end())
            return -1;
        pid = parent->second;
    }
    return -1;
}

} // namespace vorbix::testing
