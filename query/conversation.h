#pragma once

#include "query/server_status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

namespace vorbix::query {

// One server's side of a query, without sockets: what to send, and what each
// datagram from the server means. The round owns the socket and the clock.
class Conversation {
public:
    enum class Step { Waiting, Done, Bad };

    virtual ~Conversation() = default;

    // The requests whose answers are still missing: all of them at the start, the
    // rest again on the retry.
    virtual QList<QByteArray> requests() const = 0;
    // One datagram from the server. A follow-up request that must go out at once
    // (the answer to a challenge) is appended to send.
    virtual Step take(QByteArrayView datagram, QList<QByteArray> &send) = 0;
    // Whether enough has come in to show the server when time runs out.
    virtual bool answered() const = 0;
    // Map, counts and players as far as known; outcome and ping are the round's.
    virtual ServerStatus status() const = 0;
};

std::unique_ptr<Conversation> startConversation(Protocol protocol);

} // namespace vorbix::query
