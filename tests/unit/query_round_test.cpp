// A round against fake game servers of ours on a loopback address: every protocol,
// a lost first packet, split replies out of order, and the faults a row must survive.
#include "query/round.h"
#include "site/fake_game_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vorbix::testing {
namespace {

using query::Outcome;
using query::Player;
using query::Protocol;

// Runs the client's query round against fake servers that live in the test's own thread, and
// compares each resulting row with what the fake was told to send. A case starts from setup(),
// changes it through with(), and goes to a FakeGameServer; runRound() then queries that one server
// and hands back its row. Further tests cover long replies, a host that does not resolve, and
// fourteen servers in one round. The last suite lets the external program qstat read the same
// fakes. A fake replies only while this thread's event loop runs, so each wait has to keep that
// loop turning.
const QList<std::pair<QByteArray, int>> ThreePlayers{{"Alice", 12}, {"Bob", -3}, {"Carol", 0}};
// What the client must make of ThreePlayers. Lists compare element by element, so the order counts
// too, and the scores cover a negative one and zero.
const QList<Player> ThreeShown{{"Alice", 12}, {"Bob", -3}, {"Carol", 0}};

// The common start of the cases. RowGetsItsOutcome and the qstat rows spell out this map, maximum
// and player count again, so a change here has to be made there as well.
FakeServerSetup setup(Protocol protocol) {
    FakeServerSetup s;
    s.protocol = protocol;
    s.map = "dm_fake";
    s.maxPlayers = 16;
    s.players = ThreePlayers;
    return s;
}

struct RoundCase {
    const char *name;
    FakeServerSetup server;
    Outcome outcome;
    bool resent = false; // the answer needed the retry
};

// Works on its own copy, so a change made for one case does not reach another.
FakeServerSetup with(Protocol protocol, const std::function<void(FakeServerSetup &)> &change) {
    FakeServerSetup s = setup(protocol);
    change(s);
    return s;
}

// 91 bytes with four colour codes: its length takes two bytes in UT2004's reply.
const QByteArray ColouredHostName("\x1b\xff\xc8\x01[TH]\x1b\x01\x01\xff Tarnhold \x1b\xff\xff\xff"
                                  "UT2004 \x1b\x01\xff\x01ONS/VCTF \x1b\xff\xff\x01| "
                                  "tarnhold.example | CZ & SK | since 2004");

// Unreal Tournament's answer for 500 players: 84 parts, in the order the network
// delivers them, the final part among the first half.
FakeServerSetup fiveHundredPlayers() {
    FakeServerSetup s = setup(Protocol::GameSpy);
    s.maxPlayers = 510;
    s.players.clear();
    // Each name carries its own position and score, so a test can tell from "Player 256" alone
    // that the 256th entry is in its place.
    for (int i = 1; i <= 500; ++i)
        s.players << std::pair{"Player " + QByteArray::number(i), i};
    s.gameSpyParts = 84;
    // 47 and 84 have no common factor, so the 84 steps give each part number exactly once: 1, 48,
    // 11 and so on. Part 84 comes at i = 25 (25 * 47 = 1175, remainder 83), as the 26th to be
    // sent.
    for (int i = 0; i < 84; ++i)
        s.partOrder << (i * 47) % 84 + 1;
    return s;
}

// UT2004 names: one in UTF-16 (a character beyond Latin-1) with a colour code, one
// of 64 bytes, whose length takes two bytes.
const QList<std::pair<QByteArray, int>> Ut2004Names{
    {"Ji\xc5\x99\x1b\xc3\xbf\x01\x01\xc3\xadk", 7},
    {"Ludwig_van_Beethoven_Symphony_No_9_in_D_minor_Op_125_Choral_1824", 12},
    {"Ann", -1}};

const QHostAddress Loopback = randomLoopbackAddress();
constexpr quint16 Port = 27960;

// Built before main() from ThreePlayers, ColouredHostName and Loopback. Objects at namespace scope
// in one file are initialised in the order they are defined, so those three must stay above this
// table.
const RoundCase Cases[] = {
    {"A2sWithChallenge", setup(Protocol::A2s), Outcome::Answered},
    {"A2sWithoutChallenge", with(Protocol::A2s, [](auto &s) { s.challenge = false; }),
     Outcome::Answered},
    {"A2sGoldSrcInfo", with(Protocol::A2s, [](auto &s) { s.goldSrc = true; }), Outcome::Answered},
    {"GetStatus", setup(Protocol::GetStatus), Outcome::Answered},
    {"GameSpyOnePart", setup(Protocol::GameSpy), Outcome::Answered},
    {"GameSpyPartsOutOfOrder",
     with(Protocol::GameSpy,
          [](auto &s) {
              s.gameSpyParts = 3;
              // The last part arrives second, before part 1, so a reader that stopped at the final
              // part would lose the first.
              s.partOrder = {2, 3, 1};
          }),
     Outcome::Answered},
    {"Ut2004", setup(Protocol::Ut2004), Outcome::Answered},
    {"Ut2004LongColouredHostName",
     with(Protocol::Ut2004, [](auto &s) { s.hostName = ColouredHostName; }), Outcome::Answered},
    {"A2sLostFirstPackets", with(Protocol::A2s, [](auto &s) { s.dropFirst = 2; }),
     Outcome::Answered, true},
    {"GetStatusLostFirstPacket", with(Protocol::GetStatus, [](auto &s) { s.dropFirst = 1; }),
     Outcome::Answered, true},
    {"GameSpyLostFirstPacket", with(Protocol::GameSpy, [](auto &s) { s.dropFirst = 1; }),
     Outcome::Answered, true},
    {"Ut2004LostFirstPackets", with(Protocol::Ut2004, [](auto &s) { s.dropFirst = 2; }),
     Outcome::Answered, true},
    {"DecoyFromAnotherAddressIgnored",
     with(Protocol::GetStatus,
          [](auto &s) { s.decoy = QHostAddress(Loopback.toIPv4Address() + 1); }),
     Outcome::Answered},
    {"Silent", with(Protocol::A2s, [](auto &s) { s.silent = true; }), Outcome::NoAnswer},
    {"AnswerFromAnotherPort",
     with(Protocol::GetStatus, [](auto &s) { s.replyFromOtherPort = true; }), Outcome::NoAnswer},
    {"GameSpyFinalPartNeverComes",
     with(Protocol::GameSpy,
          [](auto &s) {
              s.gameSpyParts = 3;
              // Some parts do arrive here, yet the row must end as NoAnswer with an empty player
              // list: a partial reply is not shown.
              s.withholdFinal = true;
          }),
     Outcome::NoAnswer},
    {"Garbage", with(Protocol::Ut2004, [](auto &s) { s.rawReplies = {"\x01garbage"}; }),
     Outcome::BadReply},
    {"WrongProtocol", with(Protocol::A2s, [](auto &s) { s.rawReplies = {"\\status\\"}; }),
     Outcome::BadReply},
    {"TruncatedInfo",
     with(Protocol::A2s,
          [](auto &s) { s.rawReplies = {QByteArray("\xff\xff\xff\xffI\x30map", 9)}; }),
     Outcome::BadReply},
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

// Queries one target and returns its row. The check inside is an EXPECT because an ASSERT cannot
// be used in a function that returns a value; after a timeout the caller therefore still gets a
// row to compare.
query::ServerStatus runRound(const query::Target &target, int *elapsedMs = nullptr) {
    query::Round round({target});
    QSignalSpy finished(&round, &query::Round::finished);
    QElapsedTimer clock;
    clock.start();
    round.start();
    // wait() runs the event loop, in which the fake replies too. It counts only signals emitted
    // while it waits, so a round that finished inside start() would be reported as a timeout. The
    // 5 seconds merely bound a hung round; RowGetsItsOutcome sets the stricter limit.
    EXPECT_TRUE(finished.wait(5000));
    if (elapsedMs)
        *elapsedMs = static_cast<int>(clock.elapsed());
    // value(0) gives a default row instead of reading past the end if there are no results.
    return round.results().value(0);
}

TEST_P(RoundTest, RowGetsItsOutcome) {
    const RoundCase &c = GetParam();
    FakeGameServer server(Loopback, Port, c.server);
    // Without this, the cases that expect NoAnswer would pass even if no server had been started.
    ASSERT_TRUE(server.listening());

    int elapsed = 0;
    const query::ServerStatus status =
        runRound({Loopback.toString(), Port, c.server.protocol}, &elapsed);

    EXPECT_EQ(status.outcome, c.outcome) << query::outcomeText(status.outcome).toStdString();
    if (c.outcome == Outcome::Answered) {
        EXPECT_EQ(status.map, "dm_fake");
        EXPECT_EQ(status.players, 3);
        EXPECT_EQ(status.maxPlayers, 16);
        EXPECT_EQ(status.playerList, ThreeShown);
        // Zero is allowed, as a loopback reply can take less than a millisecond.
        EXPECT_GE(status.pingMs, 0);
        EXPECT_LT(status.pingMs, 1500);
        // Answered before the retry unless it needed the retry; never after the window.
        EXPECT_EQ(elapsed >= 500, c.resent) << elapsed << " ms";
    } else {
        // -1 stands for no ping, apart from a real 0. It holds for BadReply as well, where a
        // packet did come back.
        EXPECT_EQ(status.pingMs, -1);
        EXPECT_TRUE(status.playerList.isEmpty());
    }
    // Holds for every outcome: a silent server may not keep the round open longer either.
    EXPECT_LT(elapsed, 2000);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, RoundTest, ::testing::ValuesIn(Cases),
                         [](const auto &test) { return std::string(test.param.name); });

// Replies as long as real servers send them: the row shows the server's count and
// at most the bound of names.
struct LongReplyCase {
    const char *name;
    FakeServerSetup server;
    int players;
    // The length of the list, which may be less than the server's count: 256 names are listed for
    // 500 players.
    qsizetype listed;
    Player first;
    Player last;
};

class LongReplies : public ::testing::TestWithParam<LongReplyCase> {};

TEST_P(LongReplies, RowShowsTheServer) {
    const LongReplyCase &c = GetParam();
    FakeGameServer server(Loopback, Port, c.server);
    ASSERT_TRUE(server.listening());
    const query::ServerStatus status = runRound({Loopback.toString(), Port, c.server.protocol});
    EXPECT_EQ(status.outcome, Outcome::Answered)
        << query::outcomeText(status.outcome).toStdString();
    EXPECT_EQ(status.map, "dm_fake");
    EXPECT_EQ(status.players, c.players);
    EXPECT_EQ(status.maxPlayers, c.server.maxPlayers);
    // Stops the test on a wrong size, since first() and last() may not be called on an empty list.
    ASSERT_EQ(status.playerList.size(), c.listed);
    EXPECT_EQ(status.playerList.first(), c.first);
    // With the shuffled parts this also checks the order: "Player 256" is last only if the parts
    // were put back in sequence before the list was cut.
    EXPECT_EQ(status.playerList.last(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, LongReplies,
    ::testing::Values(LongReplyCase{"GameSpyFiveHundredPlayersInEightyFourParts",
                                    fiveHundredPlayers(), 500, 256, Player{"Player 1", 1},
                                    Player{"Player 256", 256}},
                      LongReplyCase{"Ut2004ColouredNames",
                                    with(Protocol::Ut2004,
                                         [](auto &s) {
                                             s.hostName = ColouredHostName;
                                             // The first name loses its colour code, the escape
                                             // character and the three characters after it, and is
                                             // shown as the five letters that remain.
                                             s.players = Ut2004Names;
                                         }),
                                    3, 3, Player{QStringLiteral("Jiřík"), 7}, Player{"Ann", -1}}),
    [](const auto &test) { return std::string(test.param.name); });

// The top-level domain "invalid" is reserved and never resolves. No fake is started, so the
// outcome can come only from the name lookup.
TEST(RoundHosts, UnknownHostIsToldApart) {
    EXPECT_EQ(runRound({QStringLiteral("nowhere.invalid"), Port, Protocol::A2s}).outcome,
              Outcome::UnknownHost);
}

// All fourteen at once: each row its own answer, whatever the others do.
TEST(RoundOfFourteen, EveryRowItsOwnAnswer) {
    // Rows 4 and 13, counted from 1, are the ones that stay silent; the loop below expects
    // NoAnswer for exactly these.
    CatalogueFakes fakes(Loopback, {4, 13});
    ASSERT_TRUE(fakes.allListening());
    QList<query::Target> targets;
    for (const FakeRow &row : CatalogueQueryPorts)
        targets << query::Target{Loopback.toString(), row.port, row.protocol};
    query::Round round(targets);
    QSignalSpy finished(&round, &query::Round::finished);
    round.start();
    // An ASSERT, because the loop indexes the results directly.
    ASSERT_TRUE(finished.wait(5000));
    for (int row = 1; row <= 14; ++row) {
        SCOPED_TRACE(row);
        const query::ServerStatus &status = round.results()[row - 1];
        if (row == 4 || row == 13) {
            EXPECT_EQ(status.outcome, Outcome::NoAnswer);
            continue;
        }
        EXPECT_EQ(status.outcome, Outcome::Answered);
        // Map and player count both depend on the row, "map7" and 7 players for row 7, so answers
        // given to the wrong rows would show.
        EXPECT_EQ(status.map, QStringLiteral("map%1").arg(row));
        EXPECT_EQ(status.players, row);
        EXPECT_EQ(status.playerList.size(), row);
    }
}

// qstat, a peer implementation of these protocols, reads our fakes as we do: the
// fakes speak the games' protocols, not only our own reading of them.
struct PeerCase {
    const char *name;
    const char *qstatType;
    // With an offset of 1, qstat is given port 27959 and asks 27960, where the fake listens.
    int portOffset; // qstat asks the game port plus this
    FakeServerSetup server;
    QStringList fields; // qstat's map, maximum and players
    QStringList names;  // each on a player line of qstat's
    // The exact number, while names may list only some of them: three players are counted for the
    // coloured UT2004 names, but two are looked up.
    qsizetype playerLines;
};

// Clears the shuffled order, leaving the list empty as in a setup that never gave one.
FakeServerSetup inOrder(FakeServerSetup s) {
    s.partOrder.clear();
    return s;
}

class PeerCheck : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerCheck, QstatReadsTheFake) {
    const PeerCase &c = GetParam();
    const QString qstat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (qstat.isEmpty())
        GTEST_SKIP() << "quakestat (Debian package qstat) is not installed";
    FakeGameServer server(Loopback, Port, c.server);
    ASSERT_TRUE(server.listening());
    QProcess process;
    process.start(qstat,
                  {"-raw", ",", "-P", "-timeout", "3", "-" + QString::fromLatin1(c.qstatType),
                   Loopback.toString() + ":" + QString::number(Port - c.portOffset)});
    ASSERT_TRUE(process.waitForStarted());
    // The fake answers from this thread's event loop while qstat runs.
    QElapsedTimer clock;
    clock.start();
    // waitForFinished() alone would block this thread and the fake could not reply, so short turns
    // of both alternate. After 10 seconds the loop gives up and the checks run on whatever was
    // printed.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Trimming drops the final line end, which would otherwise add an empty line to the player
    // count.
    const QStringList lines = out.trimmed().split('\n');
    // Splitting at commas works because no host, map or player name in the table contains one.
    const QStringList serverLine = lines.first().split(',');
    // The map, maximum and players are fields 3 to 5 counted from 0, so six fields are needed.
    ASSERT_GE(serverLine.size(), 6) << out.toStdString();
    EXPECT_EQ(serverLine.mid(3, 3), c.fields) << out.toStdString();
    EXPECT_EQ(lines.size() - 1, c.playerLines) << out.toStdString();
    // A name must fill the whole line or be followed by a comma, so "Player 1" is not found in the
    // line of "Player 10".
    for (const QString &name : c.names)
        EXPECT_TRUE(lines.contains(name, Qt::CaseSensitive) ||
                    std::any_of(lines.begin(), lines.end(),
                                [&](const QString &line) { return line.startsWith(name + ','); }))
            << name.toStdString() << " missing in\n"
            << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Qstat, PeerCheck,
    ::testing::Values(PeerCase{"a2s",
                               "a2s",
                               0,
                               setup(Protocol::A2s),
                               {"dm_fake", "16", "3"},
                               {"Alice", "Bob", "Carol"},
                               3},
                      PeerCase{"cods",
                               "cods",
                               0,
                               setup(Protocol::GetStatus),
                               {"dm_fake", "16", "3"},
                               {"Alice", "Bob", "Carol"},
                               3},
                      PeerCase{"uns",
                               "uns",
                               1,
                               with(Protocol::GameSpy, [](auto &s) { s.gameSpyParts = 2; }),
                               {"dm_fake", "16", "3"},
                               {"Alice", "Bob", "Carol"},
                               3},
                      PeerCase{"uns_five_hundred_players_in_84_parts",
                               "uns",
                               1,
                               inOrder(fiveHundredPlayers()),
                               {"dm_fake", "510", "500"},
                               {"Player 1", "Player 256", "Player 500"},
                               500},
                      // A server's counts below zero reach qstat as they are: an answer.
                      PeerCase{"uns_counts_below_zero",
                               "uns",
                               1,
                               with(Protocol::GameSpy,
                                    [](auto &s) {
                                        s.players.clear();
                                        // The claimed count is set apart from the list, so the
                                        // server reports -3 players while it lists none.
                                        s.claimedPlayers = -3;
                                        s.maxPlayers = -5;
                                    }),
                               {"dm_fake", "-5", "-3"},
                               {},
                               0},
                      PeerCase{"cods_max_clients_below_zero",
                               "cods",
                               0,
                               with(Protocol::GetStatus,
                                    [](auto &s) {
                                        // A getstatus reply has no player count of its own; the
                                        // expected 0 comes from the empty list.
                                        s.players.clear();
                                        s.maxPlayers = -5;
                                    }),
                               {"dm_fake", "-5", "0"},
                               {},
                               0},
                      PeerCase{"ut2004s_counts_below_zero",
                               "ut2004s",
                               1,
                               with(Protocol::Ut2004,
                                    [](auto &s) {
                                        s.players.clear();
                                        s.claimedPlayers = -3;
                                        s.maxPlayers = -5;
                                    }),
                               {"dm_fake", "-5", "-3"},
                               {},
                               0},
                      PeerCase{"ut2004s",
                               "ut2004s",
                               1,
                               with(Protocol::Ut2004,
                                    [](auto &s) {
                                        s.hostName = ColouredHostName;
                                        s.players = Ut2004Names;
                                    }),
                               {"dm_fake", "16", "3"},
                               {"Ludwig_van_Beethoven_Symphony_No_9_in_D_minor_Op_125_Choral_1824",
                                "Ann"},
                               3}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
} // namespace vorbix::testing
