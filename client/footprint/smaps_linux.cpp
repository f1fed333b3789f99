#include "client/footprint/smaps.h"

#include <QList>

namespace vorbix {

namespace {

// A header line: "7f0c2a000000-7f0c2a021000 r-xp 00000000 fe:01 1234   /usr/lib/libfoo.so".
// Field lines start with a name and a colon instead ("Rss:   12 kB").
bool isHeader(const QByteArray &line) {
    const qsizetype colon = line.indexOf(':');
    const qsizetype blank = line.indexOf(' ');
    return blank > 0 && (colon < 0 || colon > blank);
}

// True for a private, read-only mapping of a file, with its range.
bool isPrivateReadOnlyFile(const QByteArray &header, MappedRange &range) {
    const QList<QByteArray> fields = header.simplified().split(' ');
    if (fields.size() < 6 || !fields[5].startsWith('/'))
        return false; // anonymous, or [heap], [stack], [vdso] and the like
    const QByteArray &permissions = fields[1];
    if (permissions.size() != 4 || permissions[1] != '-' || permissions[3] != 'p')
        return false;
    const QList<QByteArray> bounds = fields[0].split('-');
    bool startOk = false;
    bool endOk = false;
    if (bounds.size() != 2)
        return false;
    range.start = bounds[0].toULongLong(&startOk, 16);
    range.end = bounds[1].toULongLong(&endOk, 16);
    return startOk && endOk && range.start < range.end;
}

bool isZeroSize(const QByteArray &field) {
    return field.mid(field.indexOf(':') + 1).trimmed().split(' ').front() == "0";
}

// Locked pages, and pages kept out of reclaim or of the process's copies, stay.
bool hasPinningFlag(const QByteArray &vmFlags) {
    const QList<QByteArray> flags = vmFlags.mid(vmFlags.indexOf(':') + 1).simplified().split(' ');
    return flags.contains("lo") || flags.contains("io") || flags.contains("pf");
}

} // namespace

std::vector<MappedRange> droppableMappings(const QByteArray &smaps) {
    std::vector<MappedRange> droppable;
    MappedRange range;
    bool candidate = false;
    for (const QByteArray &line : smaps.split('\n')) {
        if (line.isEmpty())
            continue;
        if (isHeader(line)) {
            if (candidate)
                droppable.push_back(range);
            candidate = isPrivateReadOnlyFile(line, range);
        } else if (line.startsWith("Anonymous:") || line.startsWith("Swap:") ||
                   line.startsWith("Locked:")) {
            // A page of its own (a relocated table, say) exists only in the process.
            candidate = candidate && isZeroSize(line);
        } else if (line.startsWith("VmFlags:")) {
            candidate = candidate && !hasPinningFlag(line);
        }
    }
    if (candidate)
        droppable.push_back(range);
    return droppable;
}

} // namespace vorbix
