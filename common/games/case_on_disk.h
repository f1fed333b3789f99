#pragma once

#include <QString>

// Names as the file system holds them: Windows, and Wine for a Windows program, match names
// in any letter case, so the records may not write them as they are on disk
// (case_on_disk_linux.cpp, case_on_disk_windows.cpp).
namespace vorbix::games {

// name inside folder, in the letter case it has on disk (on Linux the exact case first, then
// the first of the folder's entries by name that differs only in case); empty when absent.
QString entryIgnoringCase(const QString &folder, const QString &name);

// relative ("System/UT2004.exe") below folder, each name in its letter case on disk; empty
// when a part is absent (an empty part too: "hl.exe/" names no file).
QString belowInCaseOnDisk(const QString &folder, const QString &relative);

// An absolute path with forward slashes ("Z:/Hry/CoD2", "/home/player"), each name in its
// letter case on disk and a drive letter in capitals; as given where a part is absent.
QString pathInCaseOnDisk(const QString &path);

} // namespace vorbix::games
