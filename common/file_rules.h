#pragma once

#include <QFileInfo>
#include <QString>

// What the system's file rules mean for an update (file_rules_linux.cpp,
// file_rules_windows.cpp).
namespace vorbix::file_rules {

// Whether a program holds the file open so that it cannot be moved aside now, which is
// how an update replaces it: on Windows a file opened without delete sharing (a running
// program's .exe and the DLLs it loaded can be moved, though not removed or written);
// never on Linux, where a rename replaces a file whatever holds it.
bool isHeldAgainstMoving(const QString &path);

// Whether the file's execute permission is the one a release gives it. Windows files
// have none (a program is one by its name), so any file fits there.
bool hasExecuteBit(const QFileInfo &file, bool executable);

} // namespace vorbix::file_rules
