/*
 * Puts together a status reply whose numbered datagrams may come in any order, and turns it into
 * one ServerStatus. take() splits a datagram into pairs, reads its label and passes each pair to
 * read(), which fills the Reply kept under that query id. When the parts seen match the final
 * part's number, finish() stores the status, and from then on requests() has nothing left to ask.
 */
#include "query/gamespy.h"

#include "query/getstatus.h"
#include "query/server_text.h"

namespace vorbix::query {

namespace {

using Pairs = QList<std::pair<QByteArrayView, QByteArrayView>>;

int number(QByteArrayView text, bool *ok) {
    return text.toByteArray().toInt(ok);
}

std::optional<int> count(QByteArrayView text) {
    bool ok = false;
    const int value = number(text, &ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Where a datagram belongs: "\queryid\<id>.<part>" and whether "\final\" is there.
struct PartLabel {
    QByteArray id;
    int part = 1;
    bool last = false;
};

// "12.3" gives id "12" and part 3. No dot, an empty id or a part outside 1 to MaxParts is refused,
// so the part can index partsSeen. Without a queryid the defaults stay: empty id, part 1.
bool readLabel(const Pairs &pairs, PartLabel &label) {
    for (const auto &[key, value] : pairs) {
        if (key == "queryid") {
            const qsizetype dot = value.indexOf('.');
            bool ok = dot > 0;
            label.id = value.first(ok ? dot : 0).toByteArray();
            if (ok)
                label.part = number(value.sliced(dot + 1), &ok);
            if (!ok || label.part < 1 || label.part > GameSpyConversation::MaxParts)
                return false;
        } else if (key == "final") {
            label.last = true;
        }
    }
    return true;
}

} // namespace

QList<QByteArray> GameSpyConversation::requests() const {
    return status_ ? QList<QByteArray>{} : QList<QByteArray>{QByteArray("\\status\\")};
}

Conversation::Step GameSpyConversation::take(QByteArrayView datagram, QList<QByteArray> &) {
    Pairs pairs;
    PartLabel label;
    if (datagram.isEmpty() || !splitInfoString(datagram, pairs) || !readLabel(pairs, label))
        return Step::Bad;
    // Comes before the lookup below, because operator[] adds an entry for an unknown id.
    if (!replies_.contains(label.id) && replies_.size() >= MaxReplies)
        return Step::Bad;
    Reply &reply = replies_[label.id];
    if (reply.partsSeen[label.part])
        return Step::Waiting; // a copy, from the retry
    if (label.last) {
        // A second final part, or one numbered below a part already in, contradicts the reply.
        if (reply.finalPart != 0 || reply.highestPart > label.part)
            return Step::Bad;
        reply.finalPart = label.part;
    } else if (reply.finalPart != 0 && label.part > reply.finalPart) {
        return Step::Bad;
    }
    reply.partsSeen[label.part] = true;
    reply.highestPart = qMax(reply.highestPart, label.part);
    for (const auto &[key, value] : pairs)
        read(reply, key, value);
    // Copies and parts above the final one were turned away, so the count alone proves
    // completeness: with final part 3, the order 3, 1, 2 completes on the third datagram.
    const bool complete = reply.finalPart != 0 && int(reply.partsSeen.count()) == reply.finalPart;
    return complete ? finish(reply) : Step::Waiting;
}

void GameSpyConversation::read(Reply &reply, QByteArrayView key, QByteArrayView value) {
    if (key == "mapname") {
        reply.map = serverText(value);
    } else if (key == "numplayers") {
        reply.players = count(value);
    } else if (key == "maxplayers") {
        reply.maxPlayers = count(value);
    } else {
        // "player_<n>", "frags_<n>" or "score_<n>"; players past the bound are counted only.
        const qsizetype underscore = key.lastIndexOf('_');
        if (underscore < 0)
            return;
        // "player_12" gives index 12 and field "player"; a suffix that is not a number is ignored.
        const std::optional<int> index = count(key.sliced(underscore + 1));
        if (!index || *index < 0 || *index >= MaxPlayersKept)
            return;
        const QByteArrayView field = key.first(underscore);
        if (field == "player")
            reply.names[*index] = serverText(value);
        else if (field == "frags" || field == "score")
            reply.scores[*index] = count(value).value_or(0);
    }
}

Conversation::Step GameSpyConversation::finish(const Reply &reply) {
    if (!reply.players || !reply.maxPlayers)
        return Step::Bad;
    ServerStatus status;
    status.map = reply.map;
    status.players = playerCount(*reply.players);
    status.maxPlayers = playerCount(*reply.maxPlayers);
    // Goes by ascending player index. A name without a score gets 0, and a score without a name is
    // dropped.
    for (auto name = reply.names.cbegin(); name != reply.names.cend(); ++name)
        status.playerList << Player{name.value(), reply.scores.value(name.key())};
    status_ = status;
    // reply lives inside replies_, so it must not be read after this.
    replies_.clear();
    return Step::Done;
}

} // namespace vorbix::query
