/*
 * Plays game servers on UDP sockets for a query client to talk to. A datagram that reaches
 * FakeGameServer::answer() is counted, perhaps ignored, and handed with the setup to replies(),
 * which picks the builder for the setup's protocol and returns the datagrams to send; an empty
 * list means no answer. The builders work from the setup and the request alone, so a reply does
 * not depend on earlier requests. CatalogueFakes starts fourteen such servers on fixed ports.
 * Answers go out while a Qt event loop runs.
 */
#include "site/fake_game_server.h"

#include <QNetworkDatagram>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vorbix::testing {

namespace {

using query::Protocol;

const QByteArray Single("\xff\xff\xff\xff", 4);
constexpr int32_t Challenge = 0x5a17c0de;

QByteArray le32(int32_t value) {
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4); // the test machines are little-endian
    return bytes;
}

QByteArray cString(const QByteArray &text) {
    return text + '\0';
}

// UT2004 (Unreal Engine 2): a compact index, the sign in bit 7 and "more" in bit 6
// of the first byte with six bits of the number, then seven bits a byte.
QByteArray compactIndex(int value) {
    // 100 becomes 0x64 0x01: the low six bits, 0x24, with the "more" bit 0x40, then the remaining
    // 1. A negative number differs in the first byte alone: -14 is 0x8e.
    uint32_t magnitude = uint32_t(std::abs(value));
    QByteArray bytes(1, char((value < 0 ? 0x80 : 0) | (magnitude & 0x3f)));
    magnitude >>= 6;
    // The byte before is marked as continued once it is known that another follows, so 63 stays
    // one byte and 64 becomes 0x40 0x01.
    while (magnitude != 0) {
        bytes.back() = char(bytes.back() | (bytes.size() == 1 ? 0x40 : 0x80));
        bytes += char(magnitude & 0x7f);
        magnitude >>= 7;
    }
    return bytes;
}

// UT2004's strings: the length counts the closing zero and is negative for UTF-16,
// which a server uses when the text holds a character beyond Latin-1. An empty
// string is a lone zero.
QByteArray unrealString(const QByteArray &text) {
    if (text.isEmpty())
        return QByteArray(1, '\0');
    const QString characters = QString::fromUtf8(text);
    // Bytes that are not valid UTF-8 decode to U+FFFD, which is beyond 0xff too. Comparing the
    // text encoded again with the original keeps such a name narrow: a lone 0xe9 comes back as
    // three bytes, so it is sent as the single byte it was.
    const bool wide =
        characters.toUtf8() == text && std::any_of(characters.begin(), characters.end(),
                                                   [](QChar c) { return c.unicode() > 0xff; });
    if (!wide)
        return compactIndex(int(text.size() + 1)) + text + '\0';
    // The closing zero is a whole unit and the count is of units, not bytes: U+0416 alone gives 16
    // 04 00 00, two units, so the index is -2, the byte 0x82.
    QByteArray units;
    for (QChar c : characters + QChar(0))
        units += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
    return compactIndex(-int(units.size() / 2)) + units;
}

bool carriesChallenge(const QByteArray &request, qsizetype at) {
    return request.size() >= at + 4 && request.mid(at, 4) == le32(Challenge);
}

QList<QByteArray> a2sReplies(const FakeServerSetup &s, const QByteArray &request) {
    if (!request.startsWith(Single) || request.size() < 5)
        return {};
    const char kind = request[4];
    if (kind == 'T') {
        // The number follows the request's text and its closing zero: 5 + 19 + 1 puts it at offset
        // 25. Without it the client gets an 'A' reply and has to ask again with the number in
        // place.
        const qsizetype challengeAt = 5 + qsizetype(std::strlen("Source Engine Query")) + 1;
        if (s.challenge && !carriesChallenge(request, challengeAt))
            return {Single + 'A' + le32(Challenge)};
        const char players = char(s.players.size());
        if (s.goldSrc)
            return {Single + 'm' + cString("127.0.0.1:27015") + cString("Fake CS") +
                    cString(s.map) + cString("cstrike") + cString("Counter-Strike") + players +
                    char(s.maxPlayers) + char(47) + 'd' + 'l' + char(0) + char(0) + char(1) +
                    char(0)};
        // The two bytes need their length given, or the literal would end at the zero.
        return {Single + 'I' + char(48) + cString("Fake CS") + cString(s.map) + cString("cstrike") +
                cString("Counter-Strike") + QByteArray("\x0a\x00", 2) + players +
                char(s.maxPlayers) + char(0) + 'd' + 'l' + char(0) + char(1) + cString("1.1.2.7")};
    }
    if (kind == 'W') // the old way to ask for a challenge
        return {Single + 'A' + le32(Challenge)};
    if (kind == 'V') {
        // Rules and players requests carry no text, so the challenge stands straight after the
        // kind byte.
        if (s.challenge && !carriesChallenge(request, 5))
            return {Single + 'A' + le32(Challenge)};
        return {Single + 'E' + QByteArray("\x01\x00", 2) + cString("sv_gravity") + cString("800")};
    }
    if (kind == 'U') {
        if (s.challenge && !carriesChallenge(request, 5))
            return {Single + 'A' + le32(Challenge)};
        QByteArray reply = Single + 'D' + char(s.players.size());
        int index = 0;
        for (const auto &[name, score] : s.players) {
            // The time goes as the bits of a float. They are copied into an integer because a
            // conversion would send 61 instead of 61.5.
            const float seconds = 61.5f;
            int32_t bits;
            std::memcpy(&bits, &seconds, 4);
            reply += char(index++) + cString(name) + le32(score) + le32(bits);
        }
        return {reply};
    }
    return {};
}

// Requests are matched by their beginning, so words after the command change nothing. The info
// reply states the number of players; the status reply leaves the client to count the player
// lines.
QList<QByteArray> getStatusReplies(const FakeServerSetup &s, const QByteArray &request) {
    if (request.startsWith(Single + "getinfo"))
        return {Single + "infoResponse\n\\hostname\\Fake CoD\\mapname\\" + s.map + "\\clients\\" +
                QByteArray::number(s.players.size()) + "\\sv_maxclients\\" +
                QByteArray::number(s.maxPlayers) + "\\protocol\\5"};
    if (!request.startsWith(Single + "getstatus"))
        return {};
    QByteArray reply = Single +
                       "statusResponse\n\\sv_hostname\\^1Fake ^7CoD\\g_gametype\\tdm"
                       "\\mapname\\" +
                       s.map + "\\sv_maxclients\\" + QByteArray::number(s.maxPlayers) + "\n";
    for (const auto &[name, score] : s.players)
        reply += QByteArray::number(score) + " 48 \"" + name + "\"\n";
    return {reply};
}

// Lets the stated count differ from the list that follows it. The GameSpy and UT2004 builders use
// it; the A2S and getstatus ones go by the list itself.
int32_t claimedCount(const FakeServerSetup &s) {
    return s.claimedPlayers.value_or(int32_t(s.players.size()));
}

// As Unreal Tournament answers: the server's keys, then each player's keys together,
// the pairs spread over the parts without ever splitting one player.
QList<QByteArray> gameSpyReplies(const FakeServerSetup &s, const QByteArray &request) {
    if (request != "\\status\\")
        return {};
    QList<QByteArray> pairs{"\\gamename\\ut\\gamever\\451\\minnetver\\432\\location\\0"
                            "\\hostname\\" +
                            s.hostName + "\\hostport\\7777\\maptitle\\Fake\\mapname\\" + s.map +
                            "\\gametype\\DeathMatchPlus\\numplayers\\" +
                            QByteArray::number(claimedCount(s)) + "\\maxplayers\\" +
                            QByteArray::number(s.maxPlayers) + "\\gamemode\\openplaying"};
    int index = 0;
    for (const auto &[name, score] : s.players) {
        const QByteArray n = QByteArray::number(index++);
        pairs << "\\player_" + n + "\\" + name + "\\frags_" + n + "\\" + QByteArray::number(score) +
                     "\\ping_" + n + "\\ 50\\team_" + n + "\\255\\mesh_" + n +
                     "\\Male Commando\\skin_" + n + "\\CommandoSkins.cmdo\\face_" + n +
                     "\\CommandoSkins.Blake\\ngsecret_" + n + "\\true";
    }
    // Spread the pairs over the parts as evenly as they go.
    const int parts = qMax(1, s.gameSpyParts);
    // Twelve players and the server's keys make 13 elements; over three parts the integer division
    // gives them 5, 4 and 4. With fewer elements than parts some bodies stay empty, and those
    // parts still go out with their queryid.
    QList<QByteArray> bodies(parts);
    for (qsizetype i = 0; i < pairs.size(); ++i)
        bodies[qMin<qsizetype>(i * parts / pairs.size(), parts - 1)] += pairs[i];
    QList<QByteArray> datagrams;
    for (int part = 1; part <= parts; ++part)
        datagrams << bodies[part - 1] + "\\queryid\\31." + QByteArray::number(part) +
                         (part == parts ? "\\final\\" : "");
    // Dropped before the ordering, so a partOrder that names the last part skips it below. With a
    // single part nothing is left to send.
    if (s.withholdFinal)
        datagrams.removeLast();
    if (s.partOrder.isEmpty())
        return datagrams;
    QList<QByteArray> ordered;
    // A part left out of the list is lost, one named twice is sent twice, and a number beyond the
    // last part is passed over.
    for (int part : s.partOrder)
        if (part - 1 < datagrams.size())
            ordered << datagrams[part - 1];
    return ordered;
}

// UT2004 answers 0 (server information), 1 (rules), 2 (players) and 3 (all three, as
// three datagrams), in the UT2003 form of the request (0x78) as well.
QList<QByteArray> ut2004Replies(const FakeServerSetup &s, const QByteArray &request) {
    if (request.size() != 5 || (request[0] != '\x78' && request[0] != '\x79') ||
        request.mid(1, 3) != QByteArray(3, '\0'))
        return {};
    const QByteArray reply("\x80\x00\x00\x00", 4);
    // The field order is the one Ut2004Conversation::take() reads, up to the maximum of players;
    // it leaves the rest unread.
    const QByteArray info = reply + '\x00' + le32(0) + unrealString("") + le32(8778) + le32(8779) +
                            unrealString(s.hostName) + unrealString(s.map) +
                            unrealString("xDeathMatch") + le32(claimedCount(s)) +
                            le32(s.maxPlayers) + le32(0) + le32(0) + unrealString("4");
    const QByteArray rules = reply + '\x01' + unrealString("ServerMode") +
                             unrealString("dedicated") + unrealString("ServerVersion") +
                             unrealString("3369") + unrealString("AdminName") + unrealString("");
    QByteArray players = reply + '\x02';
    int id = 1;
    for (const auto &[name, score] : s.players)
        players += le32(id++) + unrealString(name) + le32(40) + le32(score) + le32(0);
    switch (request[4]) {
    case '\x00':
        return {info};
    case '\x01':
        return {rules};
    case '\x02':
        return {players};
    case '\x03':
        return {info, rules, players};
    }
    return {};
}

} // namespace

// The place in the table is the row number less one: CatalogueFakes takes row 14 from index 13,
// port 8779. Moving an entry changes the map and players that its port answers with.
const FakeRow CatalogueQueryPorts[14] = {
    {27016, Protocol::A2s},       {27015, Protocol::A2s},       {27018, Protocol::A2s},
    {27112, Protocol::A2s},       {27101, Protocol::A2s},       {28963, Protocol::GetStatus},
    {28965, Protocol::GetStatus}, {28971, Protocol::GetStatus}, {28981, Protocol::GetStatus},
    {28970, Protocol::GetStatus}, {28980, Protocol::GetStatus}, {27888, Protocol::GameSpy},
    {7778, Protocol::GameSpy},    {8779, Protocol::Ut2004},
};

QList<QByteArray> FakeGameServer::replies(const FakeServerSetup &setup, const QByteArray &request) {
    if (!setup.rawReplies.isEmpty())
        return setup.rawReplies;
    switch (setup.protocol) {
    case Protocol::A2s:
        return a2sReplies(setup, request);
    case Protocol::GetStatus:
        return getStatusReplies(setup, request);
    case Protocol::GameSpy:
        return gameSpyReplies(setup, request);
    case Protocol::Ut2004:
        return ut2004Replies(setup, request);
    }
    return {};
}

FakeGameServer::FakeGameServer(const QHostAddress &address, quint16 port, FakeServerSetup setup)
    : setup_(std::move(setup)) {
    // A failed bind is not reported here but shows in listening(). For the second socket, port 0
    // lets the system choose; with both faults set the other port wins and other_ stays on the
    // server's own address.
    socket_.bind(address, port);
    if (setup_.replyFromOtherPort)
        other_.bind(address, 0);
    else if (!setup_.decoy.isNull())
        other_.bind(setup_.decoy, 0);
    connect(&socket_, &QUdpSocket::readyRead, this, &FakeGameServer::answer);
}

void FakeGameServer::answer() {
    // Qt does not signal readyRead again while datagrams are left unread, so the queue is emptied
    // here.
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram request = socket_.receiveDatagram();
        // Counted before the test, so ignored requests show in requestsSeen() too. With dropFirst
        // at 2 the third request is the first to be answered.
        if (++requests_ <= setup_.dropFirst || setup_.silent)
            continue;
        const QList<QByteArray> answers = replies(setup_, request.data());
        // The false answer leaves before the true one and is built from the same setup with
        // another map. Where the real server has nothing to say, the decoy is quiet as well.
        if (!setup_.decoy.isNull() && !answers.isEmpty()) {
            FakeServerSetup lie = setup_;
            lie.decoy = QHostAddress();
            lie.map = "decoy";
            for (const QByteArray &datagram : replies(lie, request.data()))
                other_.writeDatagram(datagram, request.senderAddress(), request.senderPort());
        }
        QUdpSocket &from = setup_.replyFromOtherPort ? other_ : socket_;
        for (const QByteArray &datagram : answers)
            from.writeDatagram(datagram, request.senderAddress(), request.senderPort());
    }
}

CatalogueFakes::CatalogueFakes(const QHostAddress &address, QList<int> silentRows,
                               const std::function<void(int, FakeServerSetup &)> &adjust) {
    for (int row = 1; row <= 14; ++row) {
        const FakeRow &fake = CatalogueQueryPorts[row - 1];
        FakeServerSetup setup;
        setup.protocol = fake.protocol;
        setup.map = "map" + QByteArray::number(row);
        for (int i = 1; i <= row; ++i)
            setup.players << std::pair{"player" + QByteArray::number(i), i * 10};
        setup.silent = silentRows.contains(row);
        // GameSpy rows thus send the part marked final ahead of the others; the other protocols
        // take no notice.
        setup.gameSpyParts = 3;
        setup.partOrder = {3, 1, 2};
        // Runs last, so it can override what was set above, silence included.
        if (adjust)
            adjust(row, setup);
        servers.push_back(std::make_unique<FakeGameServer>(address, fake.port, setup));
    }
}

// The constructor goes on when a port is taken, so callers have to ask here before they rely on
// the fakes.
bool CatalogueFakes::allListening() const {
    for (const auto &server : servers)
        if (!server->listening())
            return false;
    return true;
}

} // namespace vorbix::testing
