#pragma once

#include <httplib.h>

namespace vorbix::httpd {

// Options of the server's listening socket (listening_socket_linux.cpp,
// listening_socket_windows.cpp): a port that another program holds stays refused to us,
// and ours to others, while a port left in TIME_WAIT by our last run binds again.
void setListeningOptions(socket_t socket);

} // namespace vorbix::httpd
