/*
 * Judges a lock file by trying to take its flock without waiting.
 */
#include "common/stale_lock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorbix {

bool isStaleLockFile(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A dangling link counts as stale, which exists() alone would miss; a missing file does not.
    if (fd < 0)
        return QFileInfo(path).isSymLink() || QFileInfo::exists(path);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // gives the test lock back
    return free;
}

} // namespace vorbix
