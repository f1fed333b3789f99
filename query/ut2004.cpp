#include "query/ut2004.h"

#include "query/byte_reader.h"
#include "query/server_text.h"

namespace vorbix::query {

namespace {

const QByteArray RequestHeader("\x79\x00\x00\x00", 4);
const QByteArray ReplyHeader("\x80\x00\x00\x00", 4);
constexpr char InfoCommand = 0x00;
constexpr char PlayersCommand = 0x02;

QString unrealString(ByteReader &reader) {
    const uint8_t length = reader.byte();
    if (length & 0x80) {
        const QByteArrayView units = reader.bytes(qsizetype(length & 0x7f) * 2);
        QString text;
        for (qsizetype i = 0; i + 1 < units.size(); i += 2) {
            const char16_t unit = static_cast<uint8_t>(units[i]) |
                                  static_cast<char16_t>(static_cast<uint8_t>(units[i + 1]) << 8);
            if (unit == 0)
                break;
            text += QChar(unit);
        }
        return serverText(text.toUtf8(), ColourCodes::Escape);
    }
    // Colour codes may hold zero bytes: only the last byte closes the string.
    QByteArrayView bytes = reader.bytes(length);
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return serverText(bytes, ColourCodes::Escape);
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
        status.players = reader.int32();
        status.maxPlayers = reader.int32();
        if (!reader.ok() || status.players < 0 || status.maxPlayers < 0)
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
