#include "common/console.h"

#include <cstdio>
#include <windows.h>

namespace vorbix {

namespace {

// A stream with nowhere to go: a GUI program started from a console without redirection.
bool hasNoTarget(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

} // namespace

void attachToStartingConsole() {
    const bool output = hasNoTarget(STD_OUTPUT_HANDLE);
    const bool error = hasNoTarget(STD_ERROR_HANDLE);
    if (!(output || error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (output)
        std::freopen("CONOUT$", "w", stdout);
    if (error)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace vorbix
