#include "client/desktop/local_peer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace vorbix {

QString thisUserId() {
    return QString::number(getuid());
}

// The kernel's word on the peer: a name in the abstract namespace has no file mode
// that keeps other users out.
bool peerIsThisUser(qintptr socketDescriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == getuid();
}

} // namespace vorbix
