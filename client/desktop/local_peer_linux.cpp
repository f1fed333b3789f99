#include "client/desktop/local_peer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorbix {

namespace {

// A real folder (no link), this user's, that nobody else may enter.
bool isPrivateFolder(const QByteArray &path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

flock wholeFileWriteLock() {
    flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

} // namespace

QString thisUserId() {
    return QString::number(getuid());
}

bool peerIsThisUser(qintptr socketDescriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == getuid();
}

bool peerHasHungUp(qintptr socketDescriptor) {
    pollfd watched{int(socketDescriptor), POLLRDHUP, 0};
    return poll(&watched, 1, 0) != 0;
}

std::optional<QString> privateFolder(QString &refusal) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QString ours = QDir::tempPath() + QStringLiteral("/vorbix-") + thisUserId();
    const QByteArray path = QFile::encodeName(ours);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        refusal = ours + QStringLiteral(" cannot be made");
        return std::nullopt;
    }
    if (!isPrivateFolder(path)) {
        refusal = ours + QStringLiteral(" is not a folder of this user's alone");
        return std::nullopt;
    }
    return ours;
}

ProcessLock::ProcessLock(QString path)
    : path_(std::move(path)) {}

ProcessLock::~ProcessLock() {
    if (file_ >= 0)
        close(int(file_));
}

// An open file description's lock: it goes when the descriptor closes, crash or not,
// and close-on-exec keeps it out of every started program.
bool ProcessLock::acquire() {
    if (file_ < 0)
        file_ = open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    flock lock = wholeFileWriteLock();
    return file_ >= 0 && fcntl(int(file_), F_OFD_SETLK, &lock) == 0;
}

bool ProcessLock::heldElsewhere() const {
    const int descriptor = open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    flock lock = wholeFileWriteLock();
    const bool held = fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(descriptor);
    return held;
}

} // namespace vorbix
