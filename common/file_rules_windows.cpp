#include "common/file_rules.h"

#include <QDir>

#include <windows.h>

namespace vorbix::file_rules {

// Opening it for writing, with every sharing allowed, fails only for a file that
// someone holds against it: the image of a running program is such a file.
bool isHeldByRunningProgram(const QString &path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file = CreateFileW(native.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

bool hasExecuteBit(const QFileInfo &, bool) {
    return true;
}

} // namespace vorbix::file_rules
