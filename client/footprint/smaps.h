#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Linux lists a process's mappings in /proc/self/smaps (smaps_linux.cpp).

namespace vorbix {

// One mapping of the process, as /proc/self/smaps lists it.
struct MappedRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const MappedRange &) const = default;
};

// The mappings whose pages can leave the process's memory without changing what it
// reads there: private, read-only mappings of files (program code, read-only data)
// that hold no page of their own. Their pages come back from the file, which the
// system keeps cached, on their next use. Anything written, locked or shared stays.
std::vector<MappedRange> droppableMappings(const QByteArray &smaps);

} // namespace vorbix
