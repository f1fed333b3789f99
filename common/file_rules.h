#pragma once

#include <QFileInfo>
#include <QString>

// What the system's file rules mean for an update (file_rules_linux.cpp,
// file_rules_windows.cpp).
namespace vorbix::file_rules {

// Whether a running program holds the file so that it cannot be replaced now: on Windows
// a running program's .exe, the DLLs it has loaded and files opened without sharing;
// never on Linux, where a rename replaces a file whatever holds it.
bool isHeldByRunningProgram(const QString &path);

// Whether the file's execute permission is the one a release gives it. Windows files
// have none (a program is one by its name), so any file fits there.
bool hasExecuteBit(const QFileInfo &file, bool executable);

} // namespace vorbix::file_rules
