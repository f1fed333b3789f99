#include "common/file_rules.h"

#include <QDir>

#include <windows.h>

namespace vorbix::file_rules {

// A rename opens the file for deletion: with every sharing allowed, that fails only for
// a file that someone opened without delete sharing. A running program's image is not
// such a file (it cannot be written or removed, but it can be renamed).
bool isHeldAgainstMoving(const QString &path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file =
        CreateFileW(native.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

bool hasExecuteBit(const QFileInfo &, bool) {
    return true;
}

} // namespace vorbix::file_rules
