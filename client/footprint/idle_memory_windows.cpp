#include "client/footprint/idle_memory.h"

// Windows takes a program's pages out of its working set when asked to trim it: they go
// to the system's standby and modified lists and come back on their next use, from
// memory unless the system needed it meanwhile.

#include <windows.h>

#include <malloc.h>

namespace vorbix {

void releaseIdleMemory() {
    // The C runtime's heap, and the process heap that Windows' own parts use: their free
    // blocks are merged and the large ones decommitted.
    _heapmin();
    HeapCompact(GetProcessHeap(), 0);
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
}

} // namespace vorbix
