#include "site/listening_socket.h"

namespace vorbix::httpd {

// Windows binds over TIME_WAIT anyway, and its SO_REUSEADDR (cpp-httplib's default)
// would let two programs share a port: exclusive use instead.
void setListeningOptions(socket_t socket) {
    const BOOL yes = TRUE;
    ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
                 sizeof(yes));
}

} // namespace vorbix::httpd
