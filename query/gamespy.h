#pragma once

#include "query/conversation.h"

#include <QMap>

#include <bitset>
#include <optional>

namespace vorbix::query {

// Unreal Tournament and Alien vs Predator 2: the GameSpy "\status\" query. The reply
// is "\key\value" pairs spread over several datagrams, each ending with
// "\queryid\<id>.<part>", the last one also with "\final\". Parts may come in any
// order; the reply counts once every part up to the final one is in. A server with
// hundreds of players answers in dozens of parts: each part is read as it comes,
// and only what a row shows is kept.
class GameSpyConversation : public Conversation {
public:
    QList<QByteArray> requests() const override;
    Step take(QByteArrayView datagram, QList<QByteArray> &send) override;
    bool answered() const override { return status_.has_value(); }
    ServerStatus status() const override { return status_.value_or(ServerStatus{}); }

    // Bounds for what a reply may hold while it is incomplete.
    static constexpr int MaxParts = 256;
    static constexpr int MaxReplies = 4; // different query ids: the request and its retry

private:
    struct Reply {
        std::bitset<MaxParts + 1> partsSeen; // by part number, from 1
        int highestPart = 0;
        int finalPart = 0; // 0 while the final part is missing
        QString map;
        std::optional<int> players;
        std::optional<int> maxPlayers;
        QMap<int, QString> names; // by the server's player index, below MaxPlayersKept
        QMap<int, int> scores;
    };
    static void read(Reply &reply, QByteArrayView key, QByteArrayView value);
    Step finish(const Reply &reply);

    QMap<QByteArray, Reply> replies_;
    std::optional<ServerStatus> status_;
};

} // namespace vorbix::query
