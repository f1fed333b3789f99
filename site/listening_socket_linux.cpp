#include "site/listening_socket.h"

#include <sys/socket.h>

namespace vorbix::httpd {

// Not cpp-httplib's SO_REUSEPORT, which would share a port in use.
void setListeningOptions(socket_t socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

} // namespace vorbix::httpd
