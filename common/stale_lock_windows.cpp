#include "common/stale_lock.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace vorbix {

// A holder keeps its lock file open without sharing it for deletion; a file that can be
// opened for deletion is held by nobody.
bool isStaleLockFile(const QString &path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE file = CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() != ERROR_SHARING_VIOLATION && QFileInfo::exists(path);
    CloseHandle(file);
    return true;
}

} // namespace vorbix
