#include "query/gamespy.h"

#include "query/getstatus.h"
#include "query/server_text.h"

namespace vorbix::query {

namespace {

using Pairs = QList<std::pair<QByteArrayView, QByteArrayView>>;

int number(QByteArrayView text, bool *ok) {
    return text.toByteArray().toInt(ok);
}

} // namespace

QList<QByteArray> GameSpyConversation::requests() const {
    return status_ ? QList<QByteArray>{} : QList<QByteArray>{QByteArray("\\status\\")};
}

Conversation::Step GameSpyConversation::take(QByteArrayView datagram, QList<QByteArray> &) {
    Pairs pairs;
    if (datagram.isEmpty() || !splitInfoString(datagram, pairs))
        return Step::Bad;
    QByteArray id;
    int part = 1;
    bool last = false;
    QByteArray body;
    for (const auto &[key, value] : pairs) {
        if (key == "queryid") {
            const qsizetype dot = value.indexOf('.');
            bool ok = dot > 0;
            id = value.first(ok ? dot : 0).toByteArray();
            if (ok)
                part = number(value.sliced(dot + 1), &ok);
            if (!ok || part < 1 || part > MaxParts)
                return Step::Bad;
        } else if (key == "final") {
            last = true;
        } else {
            body += '\\' + key.toByteArray() + '\\' + value.toByteArray();
        }
    }
    if (!replies_.contains(id) && replies_.size() >= MaxReplies)
        return Step::Bad;
    Reply &reply = replies_[id];
    if (reply.parts.contains(part))
        return Step::Waiting; // a copy, from the retry
    bytesHeld_ += body.size();
    if (bytesHeld_ > MaxBytes)
        return Step::Bad;
    reply.parts.insert(part, body);
    if (last) {
        if (reply.finalPart != 0 || reply.parts.lastKey() > part)
            return Step::Bad;
        reply.finalPart = part;
    } else if (reply.finalPart != 0 && part > reply.finalPart) {
        return Step::Bad;
    }
    if (!complete(reply))
        return Step::Waiting;
    return finish(reply) ? Step::Done : Step::Bad;
}

bool GameSpyConversation::complete(const Reply &reply) const {
    return reply.finalPart != 0 && reply.parts.size() == reply.finalPart;
}

bool GameSpyConversation::finish(const Reply &reply) {
    QByteArray whole;
    for (const QByteArray &part : reply.parts)
        whole += part;
    Pairs pairs;
    if (!splitInfoString(whole, pairs))
        return false;
    ServerStatus status;
    bool hasPlayers = false;
    bool hasMax = false;
    QMap<int, QString> names;
    QMap<int, int> scores;
    for (const auto &[key, value] : pairs) {
        if (key == "mapname") {
            status.map = serverText(value);
        } else if (key == "numplayers") {
            status.players = number(value, &hasPlayers);
        } else if (key == "maxplayers") {
            status.maxPlayers = number(value, &hasMax);
        } else {
            const qsizetype underscore = key.lastIndexOf('_');
            if (underscore < 0)
                continue;
            bool ok = false;
            const int index = number(key.sliced(underscore + 1), &ok);
            if (!ok || index < 0 || index >= MaxPlayersKept)
                continue;
            const QByteArrayView field = key.first(underscore);
            if (field == "player")
                names[index] = serverText(value);
            else if (field == "frags" || field == "score")
                scores[index] = number(value, &ok);
        }
    }
    if (!hasPlayers || !hasMax)
        return false;
    for (auto name = names.cbegin(); name != names.cend(); ++name)
        status.playerList << Player{name.value(), scores.value(name.key())};
    status_ = status;
    replies_.clear();
    return true;
}

} // namespace vorbix::query
