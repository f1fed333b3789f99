#pragma once

#include "query/conversation.h"

#include <optional>

namespace vorbix::query {

// Call of Duty and Call of Duty 2 (Quake 3 engine): "getstatus" answered by
// "statusResponse", a line of server variables ("\key\value...") and one line per
// player: score, ping and the quoted name.
class GetStatusConversation : public Conversation {
public:
    QList<QByteArray> requests() const override;
    Step take(QByteArrayView datagram, QList<QByteArray> &send) override;
    bool answered() const override { return status_.has_value(); }
    ServerStatus status() const override { return status_.value_or(ServerStatus{}); }

private:
    std::optional<ServerStatus> status_;
};

// "\key\value\key\value" into pairs; false when the keys and values do not pair up.
bool splitInfoString(QByteArrayView text, QList<std::pair<QByteArrayView, QByteArrayView>> &pairs);

} // namespace vorbix::query
