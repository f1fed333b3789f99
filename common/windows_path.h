#pragma once

#include <QString>

#include <optional>

namespace vorbix {

// A path as Windows writes it, from a drive letter: "C:\Hry\Call of Duty 2\CoD2MP_s.exe".
bool isDrivePath(const QString &path);

// The file that a drive path names inside a Wine prefix: "C:" is the prefix's drive_c,
// other letters go through its dosdevices links, and each name takes the letter case
// it has on disk (Windows ignores case). Empty when the prefix has no such drive.
std::optional<QString> fileInPrefix(const QString &drivePath, const QString &prefix);

// The entry of folder called name, in the letter case it has on disk; name itself
// when there is none, so that the file is reported as missing under its own name.
QString entryOnDisk(const QString &folder, const QString &name);

// The prefix that the player's Wine uses: WINEPREFIX, or ~/.wine.
QString playersWinePrefix();

} // namespace vorbix
