#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vorbix {

// The user this program runs as, for names that must be the user's own: the uid, or on
// Windows the user's SID.
QString thisUserId();

// Whether the process at the other end of a connected local socket (a descriptor, or on
// Windows a pipe handle) runs as this user.
bool peerIsThisUser(qintptr socketDescriptor);

// Whether the other end of a connected local socket has closed its side.
bool peerHasHungUp(qintptr socketDescriptor);

// A folder that only this user may enter and nobody else can replace. On Linux:
// $XDG_RUNTIME_DIR when it is a folder of this user with mode 0700, else "vorbix" in the
// user's cache folder ($XDG_CACHE_HOME or ~/.cache), made so; either only where no folder
// above it lets another user move it away. Nothing (and why in refusal) when the cache's
// one is not such a folder. On Windows: Vorbix in the user's local application data,
// inside the profile that no other user may enter; nothing when it cannot be made.
std::optional<QString> privateFolder(QString &refusal);

// A lock on a file that lasts as long as the process holds it, and goes with the
// process however it ends. Never passed to a started program.
class ProcessLock {
public:
    explicit ProcessLock(QString path);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    // Takes the lock: false when another process holds it.
    bool acquire();
    // Whether another process holds it, without taking it.
    bool heldElsewhere() const;

private:
    QString path_;
    // The open lock file: a descriptor, or on Windows a handle; -1 while none is open.
    qintptr file_ = -1;
};

} // namespace vorbix
