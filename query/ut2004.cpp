#include "query/ut2004.h"

#include "query/byte_reader.h"
#include "query/server_text.h"

namespace vorbix::query {

namespace {

const QByteArray RequestHeader("\x79\x00\x00\x00", 4);
const QByteArray ReplyHeader("\x80\x00\x00\x00", 4);
constexpr char InfoCommand = 0x00;
constexpr char PlayersCommand = 0x02;

// Unreal Engine 2's compact index: in the first byte, bit 7 is the sign, bit 6 says
// that another byte follows and the low six bits start the number; every further
// byte adds seven bits, its bit 7 saying that another follows. Five bytes at most.
int64_t compactIndex(ByteReader &reader) {
    const uint8_t first = reader.byte();
    int64_t value = first & 0x3f;
    bool more = (first & 0x40) != 0;
    for (int shift = 6; more && shift <= 27; shift += 7) {
        const uint8_t next = reader.byte();
        value |= int64_t(next & 0x7f) << shift;
        more = (next & 0x80) != 0;
    }
    return (first & 0x80) ? -value : value;
}

// UTF-16 units, little-endian. A colour code is ESC and three units (red, green, blue).
QString utf16Text(QByteArrayView bytes) {
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<uint8_t>(bytes[i]) |
                              static_cast<char16_t>(static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (unit == u'\x1b')
            i += 3 * 2;
        else
            text += QChar(unit);
    }
    return shownText(text);
}

// A string's length is a compact index that counts the closing zero: positive for
// bytes, negative for UTF-16 units. An empty string may come as a lone zero.
// Colour codes may hold zeros: only the last byte or unit closes the string, and
// zeros elsewhere are dropped with the other control characters.
QString unrealString(ByteReader &reader) {
    const int64_t length = compactIndex(reader);
    if (length < 0)
        return utf16Text(reader.bytes(-length * 2));
    return serverText(reader.bytes(length), ColourCodes::Escape);
}

} // namespace

QList<QByteArray> Ut2004Conversation::requests() const {
    QList<QByteArray> pending;
    if (!playersSeen_)
        pending << RequestHeader + PlayersCommand;
    if (!info_)
        pending << RequestHeader + InfoCommand;
    return pending;
}

Conversation::Step Ut2004Conversation::progress() const {
    return info_ && (playersSeen_ || info_->players == 0) ? Step::Done : Step::Waiting;
}

Conversation::Step Ut2004Conversation::take(QByteArrayView datagram, QList<QByteArray> &) {
    if (datagram.size() < 5 || !datagram.startsWith(ReplyHeader))
        return Step::Bad;
    ByteReader reader(datagram.sliced(5));
    if (datagram[4] == InfoCommand) {
        ServerStatus status;
        reader.int32();       // server id
        unrealString(reader); // address
        reader.int32();       // game port
        reader.int32();       // query port
        unrealString(reader); // server name
        status.map = unrealString(reader);
        unrealString(reader); // game type
        status.players = playerCount(reader.int32());
        status.maxPlayers = playerCount(reader.int32());
        if (!reader.ok())
            return Step::Bad;
        if (!info_)
            info_ = status;
        return progress();
    }
    if (datagram[4] == PlayersCommand) {
        QList<Player> players;
        while (!reader.atEnd() && reader.ok()) {
            reader.int32(); // player id
            const QString name = unrealString(reader);
            reader.int32(); // ping
            const int score = reader.int32();
            reader.int32(); // stats id
            players << Player{name, score};
        }
        if (!reader.ok())
            return Step::Bad;
        // A long list comes in several datagrams.
        for (const Player &player : players)
            if (players_.size() < MaxPlayersKept)
                players_ << player;
        playersSeen_ = true;
        return progress();
    }
    return Step::Bad;
}

ServerStatus Ut2004Conversation::status() const {
    ServerStatus status = info_.value_or(ServerStatus{});
    status.playerList = players_;
    return status;
}

} // namespace vorbix::query
