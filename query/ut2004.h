#pragma once

#include "query/conversation.h"

#include <optional>

namespace vorbix::query {

// Unreal Tournament 2004's own query on the game port + 1: a request of four bytes
// and a command byte, answered by a header of four bytes and the same command.
// Strings carry their length as a compact index, negative for UTF-16. The players
// request goes first, so that its datagrams arrive before the server information.
class Ut2004Conversation : public Conversation {
public:
    QList<QByteArray> requests() const override;
    Step take(QByteArrayView datagram, QList<QByteArray> &send) override;
    bool answered() const override { return info_.has_value(); }
    ServerStatus status() const override;

private:
    Step progress() const;

    std::optional<ServerStatus> info_;
    QList<Player> players_;
    bool playersSeen_ = false;
};

} // namespace vorbix::query
