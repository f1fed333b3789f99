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

// The prefix that the player's Wine uses: WINEPREFIX, or ~/.wine.
QString playersWinePrefix();

} // namespace vorbix
