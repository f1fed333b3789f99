#pragma once

#include "query/conversation.h"

#include <optional>

namespace vorbix::query {

// Counter-Strike 1.6 (GoldSrc) and every server of the A2S family: A2S_INFO and
// A2S_PLAYER at once. A server may first answer either with a challenge number,
// and then wants the request again with it; old servers answer the info request in
// the GoldSrc form ('m'), newer ones in the Source form ('I'). A long reply comes
// split in the GoldSrc way (header -2, reply id, part number and count).
class A2sConversation : public Conversation {
public:
    QList<QByteArray> requests() const override;
    Step take(QByteArrayView datagram, QList<QByteArray> &send) override;
    bool answered() const override { return info_.has_value(); }
    ServerStatus status() const override;

private:
    bool takeInfo(QByteArrayView payload, bool goldSrc);
    bool takePlayers(QByteArrayView payload);
    Step progress() const;
    Step takeWhole(QByteArrayView datagram, QList<QByteArray> &send);
    // The whole reply once its last part is in; empty while parts are missing.
    std::optional<QByteArray> takePart(QByteArrayView datagram, bool &bad);

    std::optional<ServerStatus> info_;
    std::optional<QList<Player>> players_;
    std::optional<int32_t> challenge_;
    int challengesTaken_ = 0;
    int32_t splitId_ = 0;
    QList<QByteArray> splitParts_; // by part number; empty: not yet in
    qsizetype splitBytes_ = 0;
};

} // namespace vorbix::query
