#include "client/desktop/local_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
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

// A folder whose entries only this user (or root) may rename or replace: its owner is
// one of them and nobody else may write to it, unless it is sticky (as /tmp is).
bool onlyThisUserChanges(const QByteArray &folder) {
    struct stat info {};
    if (stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    const bool ownersOnly = info.st_uid == 0 || info.st_uid == getuid();
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return ownersOnly && (!othersWrite || (info.st_mode & S_ISVTX) != 0);
}

// The folders that path lies in, up to the root.
QList<QByteArray> foldersAbove(QByteArray path) {
    QList<QByteArray> above;
    for (qsizetype cut = path.lastIndexOf('/'); cut >= 0 && path != "/";
         cut = path.lastIndexOf('/')) {
        path.truncate(std::max<qsizetype>(cut, 1));
        above.append(path);
    }
    return above;
}

// A private folder that stays so: no folder above it, as named or as its links lead,
// lets another user move it away and put one of theirs in its place.
bool staysPrivate(const QByteArray &path) {
    const QString named = QDir::cleanPath(QFile::decodeName(path));
    const QString resolved = QFileInfo(named).canonicalFilePath();
    if (!QDir::isAbsolutePath(named) || resolved.isEmpty() || !isPrivateFolder(path))
        return false;
    const QList<QByteArray> above =
        foldersAbove(QFile::encodeName(named)) + foldersAbove(QFile::encodeName(resolved));
    return std::all_of(above.begin(), above.end(), onlyThisUserChanges);
}

// The folder of our own where the desktop gives none: in the user's cache, inside the
// home that no other user can make anything in (everyone's temporary folder would let
// another user make it first).
QString folderOfOurOwn() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache) + QStringLiteral("/vorbix");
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
    if (!runtime.isEmpty() && staysPrivate(runtime))
        return QFile::decodeName(runtime);
    const QString ours = folderOfOurOwn();
    const QByteArray path = QFile::encodeName(ours);
    const QByteArray cache = QFile::encodeName(QFileInfo(ours).path());
    if ((mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) ||
        (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)) {
        refusal = ours + QStringLiteral(" cannot be made");
        return std::nullopt;
    }
    if (!staysPrivate(path)) {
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
