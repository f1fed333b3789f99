#include "client/footprint/idle_memory.h"

// malloc_trim and madvise give the pages of the heap and of the droppable mappings back.

#include "client/footprint/smaps.h"

#include <QFile>

#include <malloc.h>
#include <sys/mman.h>

namespace vorbix {

void releaseIdleMemory() {
    malloc_trim(0);
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    for (const MappedRange &range : droppableMappings(smaps.readAll()))
        madvise(reinterpret_cast<void *>(range.start), range.end - range.start, MADV_DONTNEED);
}

} // namespace vorbix
