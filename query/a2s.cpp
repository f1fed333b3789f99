/*
 * Turns the datagrams of one A2S exchange into a server status. take rejoins split replies through
 * takePart and passes whole ones to takeWhole, where the byte after the four-byte header picks the
 * parser. info_ and players_ hold the progress: requests asks for whichever is still empty,
 * progress reports Done once both are set, and status merges them. Both parsers fill locals and
 * store them only after the reader's ok(), so a truncated reply leaves earlier results untouched.
 */
#include "query/a2s.h"

#include "query/byte_reader.h"
#include "query/server_text.h"

namespace vorbix::query {

namespace {

const QByteArray Single("\xff\xff\xff\xff", 4);
const QByteArray Split("\xfe\xff\xff\xff", 4);
constexpr qsizetype MaxSplitBytes = 16 * 1024;
constexpr char InfoRequest = 'T';
constexpr char PlayerRequest = 'U';
constexpr char ChallengeReply = 'A';
constexpr char SourceInfoReply = 'I';
constexpr char GoldSrcInfoReply = 'm';
constexpr char PlayerReply = 'D';
// A server that keeps answering with new challenges is not answering.
constexpr int MaxChallenges = 4;

// Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
QByteArray littleEndian(int32_t value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return bytes;
}

} // namespace

QList<QByteArray> A2sConversation::requests() const {
    QList<QByteArray> pending;
    if (!info_) {
        // The text has 19 characters; a length of 20 also sends its terminating zero, which the
        // protocol expects.
        QByteArray info = Single + InfoRequest + QByteArray("Source Engine Query", 20);
        if (challenge_)
            info += littleEndian(*challenge_);
        pending << info;
    }
    // Until a challenge is known the number is -1, four 0xff bytes, which asks the server for one.
    if (!players_)
        pending << Single + PlayerRequest + littleEndian(challenge_.value_or(-1));
    return pending;
}

Conversation::Step A2sConversation::progress() const {
    return info_ && players_ ? Step::Done : Step::Waiting;
}

Conversation::Step A2sConversation::take(QByteArrayView datagram, QList<QByteArray> &send) {
    if (!datagram.startsWith(Split))
        return takeWhole(datagram, send);
    bool bad = false;
    const std::optional<QByteArray> whole = takePart(datagram, bad);
    if (bad)
        return Step::Bad;
    return whole ? takeWhole(*whole, send) : Step::Waiting;
}

std::optional<QByteArray> A2sConversation::takePart(QByteArrayView datagram, bool &bad) {
    ByteReader reader(datagram.sliced(Split.size()));
    const int32_t id = reader.int32();
    // The high four bits are the part's index from 0, the low four the count: 0x12 is the second
    // part of two. Requiring index < count keeps the list access below in range.
    const uint8_t numbers = reader.byte();
    const int index = numbers >> 4;
    const int count = numbers & 0x0f;
    const QByteArrayView payload = reader.rest();
    bad = !reader.ok() || count < 2 || index >= count;
    if (bad)
        return std::nullopt;
    // The empty list is tested as well as the id, because splitId_ starts at 0 and a first reply
    // may carry id 0.
    if (splitParts_.isEmpty() || id != splitId_) {
        // A new reply: the parts of an older one are of no use any more.
        splitId_ = id;
        splitParts_ = QList<QByteArray>(count);
        splitBytes_ = 0;
    }
    bad = splitParts_.size() != count;
    // A repeated part returns with bad still false, so it is ignored, and its bytes are not added
    // to the total.
    if (bad || !splitParts_[index].isEmpty())
        return std::nullopt;
    splitBytes_ += payload.size();
    // An empty payload is refused because an empty entry in splitParts_ means that the part is
    // missing.
    bad = splitBytes_ > MaxSplitBytes || payload.isEmpty();
    if (bad)
        return std::nullopt;
    splitParts_[index] = payload.toByteArray();
    QByteArray whole;
    for (const QByteArray &part : splitParts_) {
        if (part.isEmpty())
            return std::nullopt;
        whole += part;
    }
    // Emptying the list makes the next part start afresh, which also resets splitBytes_.
    splitParts_.clear();
    return whole;
}

Conversation::Step A2sConversation::takeWhole(QByteArrayView datagram, QList<QByteArray> &send) {
    if (datagram.size() < 5 || !datagram.startsWith(Single))
        return Step::Bad;
    const char kind = datagram[4];
    const QByteArrayView payload = datagram.sliced(5);
    switch (kind) {
    case ChallengeReply: {
        ByteReader reader(payload);
        const int32_t number = reader.int32();
        // The fourth challenge is still answered; a fifth ends the exchange as Bad.
        if (!reader.ok() || ++challengesTaken_ > MaxChallenges)
            return Step::Bad;
        // Stored before requests() is called, so that the requests sent again carry the new
        // number.
        challenge_ = number;
        send << requests();
        return Step::Waiting;
    }
    case SourceInfoReply:
    case GoldSrcInfoReply:
        // A server may send both forms; the first one counts.
        if (!info_ && !takeInfo(payload, kind == GoldSrcInfoReply))
            return Step::Bad;
        return progress();
    case PlayerReply:
        // Once players are known, another player reply is skipped unparsed and cannot turn the
        // result Bad.
        if (!players_ && !takePlayers(payload))
            return Step::Bad;
        return progress();
    default:
        return Step::Bad;
    }
}

bool A2sConversation::takeInfo(QByteArrayView payload, bool goldSrc) {
    ByteReader reader(payload);
    ServerStatus status;
    if (goldSrc) {
        reader.cString(); // the server's own address
        reader.cString(); // name
        status.map = serverText(reader.cString());
        reader.cString(); // folder
        reader.cString(); // game
    } else {
        reader.byte(); // protocol version
        reader.cString();
        status.map = serverText(reader.cString());
        reader.cString();
        reader.cString();
        reader.int16(); // Steam application
    }
    status.players = reader.byte();
    status.maxPlayers = reader.byte();
    if (!reader.ok())
        return false;
    info_ = status;
    return true;
}

bool A2sConversation::takePlayers(QByteArrayView payload) {
    ByteReader reader(payload);
    const int count = reader.byte();
    QList<Player> players;
    // Testing ok() stops the loop at the first cut-off entry instead of running on to the
    // announced count.
    for (int i = 0; i < count && reader.ok(); ++i) {
        reader.byte(); // index
        const QByteArrayView name = reader.cString();
        const int score = reader.int32();
        reader.float32(); // time on the server
        players << Player{serverText(name), score};
    }
    if (!reader.ok())
        return false;
    players_ = players;
    return true;
}

ServerStatus A2sConversation::status() const {
    ServerStatus status = info_.value_or(ServerStatus{});
    if (players_)
        status.playerList = *players_;
    return status;
}

} // namespace vorbix::query
