#include "site/fake_game_server.h"

namespace vorbix::testing {

// Wine, which runs these tests, ties a datagram socket bound to a loopback address to the
// loopback device instead: its answers come from 127.0.0.1, whatever address it was
// bound to, and a query rightly ignores answers from another address than it asked.
QHostAddress randomLoopbackAddress() {
    return QHostAddress(QHostAddress::LocalHost);
}

} // namespace vorbix::testing
