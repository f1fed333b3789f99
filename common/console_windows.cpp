#include "common/console.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <io.h>

namespace vorbix {

namespace {

UINT startingCodePage = 0;

// A file, a pipe or a device such as NUL that the starter gave stays the stream's; a
// handle of the console goes to the one attached now.
bool isStartersOwn(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    DWORD mode = 0;
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ||
           (type == FILE_TYPE_CHAR && !GetConsoleMode(handle, &mode));
}

void reopenOnConsole(DWORD stream, FILE *file) {
    if (isStartersOwn(stream) || !std::freopen("CONOUT$", "w", file))
        return;
    SetStdHandle(stream, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

// The console is the starter's: it gets its code page back when the command ends.
void restoreCodePage() {
    SetConsoleOutputCP(startingCodePage);
}

} // namespace

void attachToStartingConsole() {
    // One that has a console already (given by its starter, or by Wine) keeps it.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return;
    reopenOnConsole(STD_OUTPUT_HANDLE, stdout);
    reopenOnConsole(STD_ERROR_HANDLE, stderr);
    // The commands write UTF-8.
    startingCodePage = GetConsoleOutputCP();
    if (startingCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreCodePage);
}

} // namespace vorbix
