#pragma once

#include "common/games/known_games.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vorbix::games {

// The largest record of a launcher we read; anything bigger is refused unread.
inline constexpr qint64 MaxRecordBytes = 4 * 1024 * 1024;

// The bytes of a launcher's record: a regular file (a symlink to one is fine) of at most
// MaxRecordBytes. Empty for anything else: missing, a folder, a pipe, a loop, unreadable.
std::optional<QByteArray> readRecord(const QString &path);

// The regular file at path, each name in the letter case it has on disk (Wine ignores
// case, so a launcher may write it in any). Empty when there is none.
std::optional<QString> fileOnDisk(const QString &path);

enum class Binary { Windows, Native };

// The known game whose executable this is: by its path relative to its install folder
// (when given), or else by its file name, ignoring letter case.
const KnownGame *gameOfExecutable(const QString &executable, const QString &installFolder,
                                  Binary binary);

// The path field an executable of that game fills; 0 when its version cannot be told.
int fieldOfExecutable(const KnownGame &game, const QString &executable);

} // namespace vorbix::games
