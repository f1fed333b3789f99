#pragma once

#include "query/server_status.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace vorbix::testing {

// A game server of ours on loopback that answers its game's status query, built
// from the protocols' public descriptions, with the faults a real one may show.
struct FakeServerSetup {
    query::Protocol protocol = query::Protocol::A2s;
    QByteArray hostName = "Fake server";
    QByteArray map = "de_dust2";
    int maxPlayers = 32;
    // Name bytes as sent, and score. UT2004 sends a name as UTF-16 when it holds a
    // character beyond Latin-1, as its servers do: such a name is given in UTF-8.
    QList<std::pair<QByteArray, int>> players;
    // GameSpy, UT2004: the count of players the reply gives, when not their number (a
    // server's error: below zero, say).
    std::optional<int> claimedPlayers;
    bool challenge = true;        // A2S: a challenge number first, as current servers do
    bool goldSrc = false;         // A2S: the old GoldSrc info reply
    int dropFirst = 0;            // requests ignored before it starts answering
    int gameSpyParts = 1;         // GameSpy: the reply split over this many datagrams
    QList<int> partOrder;         // GameSpy: order the parts go out (1-based); empty: in order
    bool withholdFinal = false;   // GameSpy: the last part never goes out
    QList<QByteArray> rawReplies; // sent to every request instead of the real reply
    bool silent = false;
    bool replyFromOtherPort = false; // the answer comes from another port of the host
    QHostAddress decoy;              // when set, a false answer comes first from there
};

class FakeGameServer : public QObject {
    Q_OBJECT
public:
    FakeGameServer(const QHostAddress &address, quint16 port, FakeServerSetup setup);
    bool listening() const { return socket_.state() == QAbstractSocket::BoundState; }
    int requestsSeen() const { return requests_; }
    // Players come and go while the server runs.
    void setPlayers(QList<std::pair<QByteArray, int>> players) {
        setup_.players = std::move(players);
    }

    // The datagrams that answer one request, for the protocol and setup.
    static QList<QByteArray> replies(const FakeServerSetup &setup, const QByteArray &request);

private:
    void answer();

    FakeServerSetup setup_;
    QUdpSocket socket_;
    QUdpSocket other_;
    int requests_ = 0;
};

// A loopback address of its own for a test run (127.x.y.z), so that fakes on the
// catalogue's fixed ports never meet those of another run (fake_loopback_linux.cpp). On
// Windows it is 127.0.0.1 (fake_loopback_windows.cpp).
QHostAddress randomLoopbackAddress();

// The catalogue's fourteen query ports with a fake each, answering with the map
// "map<n>" and n players "player1".. (n = row number, scores 10, 20, ...); rows in
// silentRows stay silent; adjust may change a row's fake further.
struct CatalogueFakes {
    explicit CatalogueFakes(const QHostAddress &address, QList<int> silentRows = {},
                            const std::function<void(int, FakeServerSetup &)> &adjust = {});
    std::vector<std::unique_ptr<FakeGameServer>> servers;
    bool allListening() const;
};

// The query ports and protocols of the fourteen rows, written out.
struct FakeRow {
    quint16 port;
    query::Protocol protocol;
};
extern const FakeRow CatalogueQueryPorts[14];

} // namespace vorbix::testing
