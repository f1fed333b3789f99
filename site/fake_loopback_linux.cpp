#include "site/fake_game_server.h"

#include <QRandomGenerator>

namespace vorbix::testing {

QHostAddress randomLoopbackAddress() {
    QRandomGenerator &random = *QRandomGenerator::global();
    // The upper bounds are exclusive: the last byte runs from 2 to 253.
    return QHostAddress(QStringLiteral("127.%1.%2.%3")
                            .arg(random.bounded(1, 255))
                            .arg(random.bounded(0, 256))
                            .arg(random.bounded(2, 254)));
}

} // namespace vorbix::testing
