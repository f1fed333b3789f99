#pragma once

#include "query/conversation.h"

#include <QMap>

#include <optional>

namespace vorbix::query {

// Unreal Tournament and Alien vs Predator 2: the GameSpy "\status\" query. The reply
// is "\key\value" pairs spread over several datagrams, each ending with
// "\queryid\<id>.<part>", the last one also with "\final\". Parts may come in any
// order; the reply counts once every part up to the final one is in.
class GameSpyConversation : public Conversation {
public:
    QList<QByteArray> requests() const override;
    Step take(QByteArrayView datagram, QList<QByteArray> &send) override;
    bool answered() const override { return status_.has_value(); }
    ServerStatus status() const override { return status_.value_or(ServerStatus{}); }

    // Bounds for what a reply may hold while it is incomplete.
    static constexpr int MaxParts = 16;
    static constexpr int MaxBytes = 32 * 1024;
    static constexpr int MaxReplies = 4; // different query ids: the request and its retry

private:
    struct Reply {
        QMap<int, QByteArray> parts; // "\key\value..." of each part, without the id
        int finalPart = 0;           // 0 while the final part is missing
    };
    bool complete(const Reply &reply) const;
    bool finish(const Reply &reply);

    QMap<QByteArray, Reply> replies_;
    qsizetype bytesHeld_ = 0;
    std::optional<ServerStatus> status_;
};

} // namespace vorbix::query
