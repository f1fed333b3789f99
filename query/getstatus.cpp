/*
 * Reads a whole server status from a single datagram: the reply header, one line of variables,
 * then one line per player. take() cuts the text into lines, has splitInfoString() pair up the
 * variables and parsePlayerLine() read each player. The status is built in a local and stored only
 * at the end, so a bad datagram leaves status_ as it was.
 */
#include "query/getstatus.h"

#include "query/server_text.h"

namespace vorbix::query {

namespace {

// The lengths count the four 0xff bytes and the newline, but not the literal's closing zero byte.
const QByteArray Request("\xff\xff\xff\xffgetstatus\n", 14);
const QByteArray ReplyHeader("\xff\xff\xff\xffstatusResponse\n", 19);

// "12 48 "^1Name"": score, ping, name in quotes.
bool parsePlayerLine(QByteArrayView line, Player &player) {
    // The outermost quotes bound the name, so a name may itself hold quotes: 12 48 "a"b" gives
    // a"b.
    const qsizetype open = line.indexOf('"');
    const qsizetype close = line.lastIndexOf('"');
    if (open < 0 || close <= open)
        return false;
    // simplified() folds runs of blanks, so split() yields no empty fields between the numbers.
    const QList<QByteArray> numbers = line.first(open).toByteArray().simplified().split(' ');
    bool ok = numbers.size() >= 2;
    const int score = ok ? numbers[0].toInt(&ok) : 0;
    // The ping must be a number but is not kept.
    if (ok)
        numbers[1].toInt(&ok);
    if (!ok)
        return false;
    player = Player{serverText(line.sliced(open + 1, close - open - 1), ColourCodes::Caret), score};
    return true;
}

} // namespace

// The pairs are views into text and last only as long as its bytes. Empty text gives no pairs and
// still succeeds.
bool splitInfoString(QByteArrayView text, QList<std::pair<QByteArrayView, QByteArrayView>> &pairs) {
    if (text.isEmpty())
        return true;
    if (text[0] != '\\')
        return false;
    QList<QByteArrayView> parts;
    qsizetype start = 1;
    // With <= an empty last value is kept: "\final\" yields "final" and "", which pair up, while
    // "\a\1\" yields three parts and is refused.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\\', start);
        if (end < 0)
            end = text.size();
        parts << text.sliced(start, end - start);
        start = end + 1;
    }
    if (parts.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        pairs << std::pair{parts[i], parts[i + 1]};
    return true;
}

QList<QByteArray> GetStatusConversation::requests() const {
    return status_ ? QList<QByteArray>{} : QList<QByteArray>{Request};
}

Conversation::Step GetStatusConversation::take(QByteArrayView datagram, QList<QByteArray> &) {
    if (!datagram.startsWith(ReplyHeader))
        return Step::Bad;
    QList<QByteArrayView> lines;
    QByteArrayView rest = datagram.sliced(ReplyHeader.size());
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        lines << (end < 0 ? rest : rest.first(end));
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    }
    if (lines.isEmpty())
        return Step::Bad;
    QList<std::pair<QByteArrayView, QByteArrayView>> variables;
    if (!splitInfoString(lines[0], variables))
        return Step::Bad;

    ServerStatus status;
    bool hasMaxClients = false;
    for (const auto &[key, value] : variables) {
        if (key.compare("mapname", Qt::CaseInsensitive) == 0)
            status.map = serverText(value, ColourCodes::Caret);
        else if (key.compare("sv_maxclients", Qt::CaseInsensitive) == 0)
            status.maxPlayers = value.toByteArray().toInt(&hasMaxClients);
    }
    // Missing or not a number, sv_maxclients makes the reply bad; a missing mapname only leaves
    // the map empty.
    if (!hasMaxClients)
        return Step::Bad;
    status.maxPlayers = playerCount(status.maxPlayers);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        Player player;
        if (!parsePlayerLine(lines[i], player))
            return Step::Bad;
        // Counts players past MaxPlayersKept too, so players can exceed the list's size.
        ++status.players;
        if (status.playerList.size() < MaxPlayersKept)
            status.playerList << player;
    }
    status_ = status;
    return Step::Done;
}

} // namespace vorbix::query
