#pragma once

#include <QList>
#include <QString>

namespace vorbix::query {

// The query protocols of the catalogue's games.
enum class Protocol {
    A2s,       // Counter-Strike 1.6: A2S_INFO and A2S_PLAYER
    GetStatus, // Call of Duty and Call of Duty 2
    GameSpy,   // Unreal Tournament, Alien vs Predator 2: "\status\"
    Ut2004,    // Unreal Tournament 2004's own query
};

// How a round went for one server.
enum class Outcome { Answered, NoAnswer, BadReply, UnknownHost };

QString protocolName(Protocol protocol); // "a2s", "getstatus", "gamespy", "ut2004"
QString outcomeText(Outcome outcome);    // "answered", "no answer", "bad reply", "unknown host"

struct Player {
    QString name; // plain text: colour codes and control characters removed
    int score = 0;
    bool operator==(const Player &) const = default;
};

// Kept per server, whatever it claims: a reply never grows memory past this.
inline constexpr int MaxPlayersKept = 256;

// A count of players, or of places, that a server gives below zero reads as 0 in every
// protocol: the reply is an answer all the same, as qstat and gamedig take it.
inline int playerCount(int claimed) {
    return claimed < 0 ? 0 : claimed;
}

struct ServerStatus {
    Outcome outcome = Outcome::NoAnswer;
    QString map;
    int players = 0; // as the server counts them
    int maxPlayers = 0;
    int pingMs = -1; // -1 without an answer
    QList<Player> playerList;
};

} // namespace vorbix::query
