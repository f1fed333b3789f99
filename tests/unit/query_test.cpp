// The protocol parsers on datagrams written out byte for byte, the text clean-up of
// names, and the reports of the status command.
#include "query/conversation.h"
#include "query/gamespy.h"
#include "query/server_text.h"
#include "query/status_report.h"

#include <gtest/gtest.h>

namespace vorbix::query {

inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const Player &player, std::ostream *out) {
    *out << '"' << player.name.toStdString() << "\" " << player.score;
}

namespace {

using Step = Conversation::Step;

// The size is passed along because the datagrams hold zero bytes; an array built from the pointer
// alone would stop at the first one.
QByteArray bytes(const char *text, qsizetype size) {
    return QByteArray(text, size);
}
// Takes string literals only: the minus one drops just the zero that the compiler appends, so a \0
// written at the end stays in the datagram. Literals are split where a hex digit follows an
// escape, as in "\x0a" "DM-Rankin", or the escape would swallow the D.
#define B(literal) bytes(literal, sizeof(literal) - 1)

// One conversation, its datagrams in order of arrival, which need not be the order of their part
// numbers. Where answered is false, the map, counts and player list are not compared.
struct ParseCase {
    const char *name;
    Protocol protocol;
    QList<QByteArray> datagrams;
    Step last; // the step of the last datagram
    // Can be true while the last step is Waiting: the A2S info alone already gives a map and
    // counts.
    bool answered;
    QString map;
    int players;
    int maxPlayers;
    QList<Player> playerList;
    // The total over all datagrams, since one list collects them: a single challenge gives 2, an
    // info and a player request.
    int followUps = 0; // requests sent back at once (challenges)
};

// The map is the second string. Two bytes after the strings comes 02 for the players, then 20 hex
// for at most 32. The GoldSrc reply in the table opens with an address string, so there the map is
// the third one and the counts follow the strings directly.
const QByteArray A2sInfo = B("\xff\xff\xff\xffI\x30"
                             "Fake\0de_dust2\0cstrike\0Counter-Strike\0\x0a\x00"
                             "\x02\x20\x00"
                             "dl\x00\x01"
                             "1.1\0");
// Each player is an index byte, a name, a little-endian score and a float time. The score is
// signed: fd ff ff ff is -3. The first name is valid UTF-8; in the second, e9 followed by l is
// not, so it must be read as Latin-1.
const QByteArray A2sPlayers = B("\xff\xff\xff\xff"
                                "D\x02"
                                "\x00"
                                "Al\xc3\xad"
                                "ce\0\x0c\x00\x00\x00\x00\x00\x80\x42"
                                "\x01"
                                "B\xe9la\0\xfd\xff\xff\xff\x00\x00\x00\x00");
const QByteArray A2sChallenge = B("\xff\xff\xff\xff"
                                  "A\x78\x56\x34\x12");
const QList<Player> A2sShown{{QStringLiteral("Alíce"), 12}, {QStringLiteral("Béla"), -3}};

// A player line is score, ping and quoted name. From ^1Pl^^ay^7er the codes ^1, ^a and ^7 go, but
// the first of the two carets stays because another caret follows it, which leaves Pl^yer. No
// variable gives the number of players, so the expected 2 is a count of lines.
const QByteArray CodStatus = B("\xff\xff\xff\xffstatusResponse\n"
                               "\\sv_hostname\\^1Red ^7server\\mapname\\mp_^2carentan"
                               "\\sv_maxclients\\20\n"
                               "5 48 \"^1Pl^^ay^7er\"\n"
                               "-2 999 \"<b>bold</b>\"\n");

// Each string has its length in front, closing zero included: 0a is 10 for DM-Rankin and its zero.
// The last eight bytes are the counts, 2 players and 10 hex for at most 16; Ut2004TruncatedInfo
// cuts into them.
const QByteArray Ut2004Info = B("\x80\x00\x00\x00\x00"
                                "\x00\x00\x00\x00"
                                "\x01\x00"
                                "\x52\x22\x00\x00\x53\x22\x00\x00"
                                "\x05UT04\0"
                                "\x0a"
                                "DM-Rankin\0"
                                "\x03xD\0"
                                "\x02\x00\x00\x00\x10\x00\x00\x00");
// Length 09 covers four bytes of colour code, Red! and the closing zero. Two of the colour bytes
// are zero, so the reader must go by the length and not stop at a zero. In 83 the high bit marks
// UTF-16 and the rest says 3 units: W, é and the closing zero. The score is the second number
// after the name.
const QByteArray Ut2004Players = B("\x80\x00\x00\x00\x02"
                                   "\x01\x00\x00\x00"
                                   "\x09\x1b\xff\x00\x00Red!\0"
                                   "\x28\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00"
                                   "\x02\x00\x00\x00"
                                   "\x83W\x00\xe9\x00\x00\x00"
                                   "\x28\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00");

// As a UT2004 server sends them: the address an empty string (a lone zero), a host
// name of 91 bytes with colour codes whose length takes two bytes (5c 01: 28 + 1 * 64
// = 92 with the closing zero), player ids from 1, a UTF-16 name (length -10 units)
// with a colour code whose green and blue are zero units, and a name of 64 bytes
// (length 41 01: 1 + 1 * 64 = 65).
const QByteArray Ut2004RealInfo = B("\x80\x00\x00\x00\x00"
                                    "\x01\x00\x00\x00"
                                    "\x00"
                                    "\x61\x1e\x00\x00"
                                    "\x62\x1e\x00\x00"
                                    "\x5c\x01"
                                    "\x1b\xff\xc8\x01[TH]\x1b\x01\x01\xff Tarnhold \x1b\xff\xff\xff"
                                    "UT2004 \x1b\x01\xff\x01ONS/VCTF \x1b\xff\xff\x01| "
                                    "tarnhold.example | CZ & SK | since 2004\0"
                                    "\x0a"
                                    "DM-Rankin\0"
                                    "\x0c"
                                    "xDeathMatch\0"
                                    "\x03\x00\x00\x00"
                                    "\x20\x00\x00\x00"
                                    "\x00\x00\x00\x00"
                                    "\x00\x00\x00\x00"
                                    "\x02"
                                    "4\0");
// 8a is the UTF-16 mark plus 10 units: three for Jiř, four for the colour code, two for ík and the
// closing zero. Ann's score ff ff ff ff must come out as -1.
const QByteArray Ut2004RealPlayers =
    B("\x80\x00\x00\x00\x02"
      "\x01\x00\x00\x00"
      "\x8a"
      "J\x00i\x00\x59\x01"
      "\x1b\x00\xff\x00\x00\x00\x00\x00"
      "\xed\x00k\x00\x00\x00"
      "\x1e\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00"
      "\x02\x00\x00\x00"
      "\x41\x01"
      "Ludwig_van_Beethoven_Symphony_No_9_in_D_minor_Op_125_Choral_1824\0"
      "\x28\x00\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x00"
      "\x03\x00\x00\x00"
      "\x04"
      "Ann\0"
      "\x32\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x00");

// A GoldSrc split reply: header -2, reply id 7, part number and count in one byte.
QByteArray goldSrcPart(const QByteArray &whole, int index, int count) {
    // Rounded up so that the parts cover the whole: the 36 bytes of A2sPlayers in 3 parts give 38
    // / 3 = 12 each. For sizes that do not divide evenly, mid() returns a shorter last part.
    const qsizetype size = (whole.size() + count - 1) / count;
    // The part number, counted from 0, takes the high four bits and the count the low four, so
    // part 2 of 3 is 23 hex and neither may exceed 15. The hand-written 33 in
    // A2sSplitPartBeyondItsCount is part 3 of 3, one past the last valid number.
    return B("\xfe\xff\xff\xff\x07\x00\x00\x00") + char(index << 4 | count) +
           whole.mid(index * size, size);
}

// Parts count from 1 and share the query id 7. The final mark belongs to the part with the highest
// number, whenever it arrives, and tells how many parts there are.
QByteArray gameSpyPart(const char *body, int part, bool final) {
    return QByteArray(body) + "\\queryid\\7." + QByteArray::number(part) +
           (final ? "\\final\\" : "");
}

// Has to stay below the constants it copies, as objects in one file are constructed in order of
// definition. A2sEndlessChallenges expects 8 requests, two for each of four challenges; the fifth
// is refused. In GameSpyPartsOutOfOrder the final part 3 comes first, so Done waits for part 2,
// and Ann stands before Bob by player number, not by arrival. Counts below zero, such as -3, read
// as 0 and the reply still counts as an answer.
const ParseCase Cases[] = {
    {"A2sChallengeThenAnswers",
     Protocol::A2s,
     {A2sChallenge, A2sInfo, A2sPlayers},
     Step::Done,
     true,
     "de_dust2",
     2,
     32,
     A2sShown,
     2},
    {"A2sGoldSrcInfo",
     Protocol::A2s,
     {B("\xff\xff\xff\xffm127.0.0.1:27015\0Old\0de_aztec\0cstrike\0CS\0\x05\x0c\x2f"
        "dl\x00\x00\x01\x00"),
      A2sPlayers},
     Step::Done,
     true,
     "de_aztec",
     5,
     12,
     A2sShown},
    {"A2sSplitPlayersOutOfOrder",
     Protocol::A2s,
     {A2sInfo, goldSrcPart(A2sPlayers, 2, 3), goldSrcPart(A2sPlayers, 0, 3),
      goldSrcPart(A2sPlayers, 1, 3)},
     Step::Done,
     true,
     "de_dust2",
     2,
     32,
     A2sShown},
    {"A2sSplitCountChanges",
     Protocol::A2s,
     {goldSrcPart(A2sPlayers, 0, 3), goldSrcPart(A2sPlayers, 1, 2)},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"A2sSplitPartBeyondItsCount",
     Protocol::A2s,
     {B("\xfe\xff\xff\xff\x07\x00\x00\x00\x33xx")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"A2sInfoOnlyIsWaiting", Protocol::A2s, {A2sInfo}, Step::Waiting, true, "de_dust2", 2, 32, {}},
    {"A2sTruncatedInfo", Protocol::A2s, {A2sInfo.first(20)}, Step::Bad, false, "", 0, 0, {}},
    {"A2sTruncatedPlayer", Protocol::A2s, {A2sPlayers.chopped(3)}, Step::Bad, false, "", 0, 0, {}},
    {"A2sWrongHeader", Protocol::A2s, {B("\xfe\xff\xff\xffI")}, Step::Bad, false, "", 0, 0, {}},
    {"A2sEndlessChallenges",
     Protocol::A2s,
     {A2sChallenge, A2sChallenge, A2sChallenge, A2sChallenge, A2sChallenge},
     Step::Bad,
     false,
     "",
     0,
     0,
     {},
     8},
    {"GetStatusColoursAndMarkup",
     Protocol::GetStatus,
     {CodStatus},
     Step::Done,
     true,
     "mp_carentan",
     2,
     20,
     {{QStringLiteral("Pl^yer"), 5}, {QStringLiteral("<b>bold</b>"), -2}}},
    {"GetStatusWithoutMaxClients",
     Protocol::GetStatus,
     {B("\xff\xff\xff\xffstatusResponse\n\\mapname\\x\n")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"GetStatusBrokenPlayerLine",
     Protocol::GetStatus,
     {B("\xff\xff\xff\xffstatusResponse\n\\sv_maxclients\\8\nfive 48 \"x\"\n")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"GetStatusOddVariables",
     Protocol::GetStatus,
     {B("\xff\xff\xff\xffstatusResponse\n\\sv_maxclients\\8\\mapname\n")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"GetStatusWrongHeader",
     Protocol::GetStatus,
     {B("\xff\xff\xff\xffinfoResponse\n")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"GameSpyPartsOutOfOrder",
     Protocol::GameSpy,
     {gameSpyPart("\\player_1\\Bob\\frags_1\\-1", 3, true),
      gameSpyPart("\\mapname\\DM-Deck16][\\numplayers\\2\\maxplayers\\10", 1, false),
      gameSpyPart("\\player_0\\Ann\\frags_0\\9", 2, false)},
     Step::Done,
     true,
     "DM-Deck16][",
     2,
     10,
     {{QStringLiteral("Ann"), 9}, {QStringLiteral("Bob"), -1}}},
    {"GameSpyCopyOfAPartIgnored",
     Protocol::GameSpy,
     {gameSpyPart("\\mapname\\a\\numplayers\\0\\maxplayers\\4", 1, false),
      gameSpyPart("\\mapname\\a\\numplayers\\0\\maxplayers\\4", 1, false)},
     Step::Waiting,
     false,
     "",
     0,
     0,
     {}},
    {"GameSpyPartBeyondTheFinal",
     Protocol::GameSpy,
     {gameSpyPart("\\mapname\\a", 2, true), gameSpyPart("\\x\\y", 3, false)},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"GameSpyPartNumberOutOfBounds",
     Protocol::GameSpy,
     {gameSpyPart("\\mapname\\a", 257, false)},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"GameSpyWithoutCounts",
     Protocol::GameSpy,
     {gameSpyPart("\\mapname\\a", 1, true)},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"Ut2004InfoAndPlayers",
     Protocol::Ut2004,
     {Ut2004Players, Ut2004Info},
     Step::Done,
     true,
     "DM-Rankin",
     2,
     16,
     {{QStringLiteral("Red!"), 7}, {QStringLiteral("Wé"), 1}}},
    {"Ut2004AsRealServersSendThem",
     Protocol::Ut2004,
     {Ut2004RealPlayers, Ut2004RealInfo},
     Step::Done,
     true,
     "DM-Rankin",
     3,
     32,
     {{QStringLiteral("Jiřík"), 7},
      {QStringLiteral("Ludwig_van_Beethoven_Symphony_No_9_in_D_minor_Op_125_Choral_1824"), 12},
      {QStringLiteral("Ann"), -1}}},
    // Counts below zero: qstat shows them as they come, gamedig as 0 (or, for UT2004,
    // unsigned); both read the reply as an answer.
    {"GameSpyCountsBelowZeroReadAsZero",
     Protocol::GameSpy,
     {gameSpyPart("\\mapname\\DM-Deck16][\\numplayers\\-3\\maxplayers\\-5", 1, true)},
     Step::Done,
     true,
     "DM-Deck16][",
     0,
     0,
     {}},
    {"GetStatusMaxClientsBelowZeroReadAsZero",
     Protocol::GetStatus,
     {B("\xff\xff\xff\xffstatusResponse\n\\mapname\\mp_harbor\\sv_maxclients\\-5\n")},
     Step::Done,
     true,
     "mp_harbor",
     0,
     0,
     {}},
    {"Ut2004CountsBelowZeroReadAsZero",
     Protocol::Ut2004,
     {B("\x80\x00\x00\x00\x00"
        "\x00\x00\x00\x00"
        "\x01\x00"
        "\x52\x22\x00\x00\x53\x22\x00\x00"
        "\x05UT04\0"
        "\x0a"
        "DM-Rankin\0"
        "\x03xD\0"
        "\xfd\xff\xff\xff\xfb\xff\xff\xff")},
     Step::Done,
     true,
     "DM-Rankin",
     0,
     0,
     {}},
    {"Ut2004LengthCutShort",
     Protocol::Ut2004,
     {B("\x80\x00\x00\x00\x02\x01\x00\x00\x00\x41")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"Ut2004TruncatedInfo",
     Protocol::Ut2004,
     {Ut2004Info.chopped(2)},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
    {"Ut2004StringLongerThanItsPacket",
     Protocol::Ut2004,
     {B("\x80\x00\x00\x00\x02\x01\x00\x00\x00\x7fname")},
     Step::Bad,
     false,
     "",
     0,
     0,
     {}},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Feeds every datagram of a row to the same conversation and compares the step that the last one
// gave. Bad before that ends the test, so a row that expects Bad proves that its last datagram was
// the cause.
TEST_P(ParseTest, DatagramsGiveTheirStatus) {
    const ParseCase &c = GetParam();
    auto conversation = startConversation(c.protocol);
    Step step = Step::Waiting;
    QList<QByteArray> followUps;
    for (const QByteArray &datagram : c.datagrams) {
        ASSERT_NE(step, Step::Bad) << "a datagram before the last one was refused";
        step = conversation->take(datagram, followUps);
    }
    EXPECT_EQ(step, c.last);
    EXPECT_EQ(followUps.size(), c.followUps);
    EXPECT_EQ(conversation->answered(), c.answered);
    if (!c.answered)
        return;
    const ServerStatus status = conversation->status();
    EXPECT_EQ(status.map, c.map);
    EXPECT_EQ(status.players, c.players);
    EXPECT_EQ(status.maxPlayers, c.maxPlayers);
    EXPECT_EQ(status.playerList, c.playerList);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which new rows in the table must respect.
INSTANTIATE_TEST_SUITE_P(Protocols, ParseTest, ::testing::ValuesIn(Cases),
                         [](const auto &test) { return std::string(test.param.name); });

// What goes out: the requests of each protocol, and the challenge answered.
TEST(Requests, EachProtocolAsksInItsOwnWords) {
    // The player query carries ff ff ff ff where the challenge goes while none is known. The lists
    // of two are in parentheses because the macro would take the comma inside the braces as the
    // end of its argument.
    EXPECT_EQ(startConversation(Protocol::A2s)->requests(),
              (QList<QByteArray>{B("\xff\xff\xff\xffTSource Engine Query\0"),
                                 B("\xff\xff\xff\xffU\xff\xff\xff\xff")}));
    EXPECT_EQ(startConversation(Protocol::GetStatus)->requests(),
              QList<QByteArray>{B("\xff\xff\xff\xffgetstatus\n")});
    EXPECT_EQ(startConversation(Protocol::GameSpy)->requests(), QList<QByteArray>{B("\\status\\")});
    EXPECT_EQ(startConversation(Protocol::Ut2004)->requests(),
              (QList<QByteArray>{B("\x79\x00\x00\x00\x02"), B("\x79\x00\x00\x00\x00")}));

    auto a2s = startConversation(Protocol::A2s);
    QList<QByteArray> followUps;
    a2s->take(A2sChallenge, followUps);
    // Both requests go out again at once: the info query gets the four bytes after its closing
    // zero, the player query in place of ff ff ff ff.
    EXPECT_EQ(followUps, (QList<QByteArray>{B("\xff\xff\xff\xffTSource Engine Query\0"
                                              "\x78\x56\x34\x12"),
                                            B("\xff\xff\xff\xffU\x78\x56\x34\x12")}));
    // Once the info is in, the retry asks only for the players.
    a2s->take(A2sInfo, followUps);
    // The challenge is remembered as well, so the retry does not have to fetch a new one.
    EXPECT_EQ(a2s->requests(), QList<QByteArray>{B("\xff\xff\xff\xffU\x78\x56\x34\x12")});
}

// A server claiming hundreds of players: counted, but only so many kept.
TEST(Bounds, HundredsOfPlayersAreCountedAndCapped) {
    QByteArray reply = B("\xff\xff\xff\xffstatusResponse\n\\sv_maxclients\\999\n");
    for (int i = 0; i < 600; ++i)
        reply += "1 50 \"p" + QByteArray::number(i) + "\"\n";
    auto conversation = startConversation(Protocol::GetStatus);
    QList<QByteArray> followUps;
    ASSERT_EQ(conversation->take(reply, followUps), Step::Done);
    // The reply has no variable with a player count, so 600 comes from counting lines, including
    // those beyond the cap.
    EXPECT_EQ(conversation->status().players, 600);
    EXPECT_EQ(conversation->status().playerList.size(), MaxPlayersKept);
}

// Unreal Tournament with 500 players answers in 84 parts: the server's keys first, then
// six players a part (the last one eight), each part closed by its query id. They
// arrive in an order of the network's choosing, the final part among the first half.
QByteArray utPlayers(int first, int count) {
    // Of these keys only player_N and frags_N reach the expected result; the others must be passed
    // over, and the blank before the ping must not spoil the reply. The frags equal the player's
    // number, so a name joined to the wrong score would show.
    QByteArray pairs;
    for (int index = first; index < first + count; ++index) {
        const QByteArray n = QByteArray::number(index);
        pairs += "\\player_" + n + "\\Player " + n + "\\frags_" + n + "\\" + n + "\\ping_" + n +
                 "\\ 61\\team_" + n + "\\255\\mesh_" + n + "\\Male Commando\\skin_" + n +
                 "\\CommandoSkins.cmdo\\face_" + n + "\\CommandoSkins.Blake\\ngsecret_" + n +
                 "\\true";
    }
    return pairs;
}

TEST(GameSpy, FiveHundredPlayersInEightyFourPartsOutOfOrder) {
    // parts[0] is part 1, so a part is found at its number minus one. The map and the counts are
    // in this part alone.
    QList<QByteArray> parts{B("\\gamename\\ut\\gamever\\451\\minnetver\\432\\location\\0"
                              "\\hostname\\Tarnhold UT 500\\hostport\\7777\\maptitle\\Deck16]["
                              "\\mapname\\DM-Deck16][\\gametype\\DeathMatchPlus\\numplayers\\500"
                              "\\maxplayers\\510\\gamemode\\openplaying\\queryid\\81.1")};
    // Parts 2 to 83 bring 82 * 6 = 492 players, numbers 0 to 491. Part 84 starts at (84 - 2) * 6 =
    // 492 and adds 8, up to 499.
    for (int part = 2; part <= 84; ++part)
        parts << utPlayers((part - 2) * 6, part == 84 ? 8 : 6) + "\\queryid\\81." +
                     QByteArray::number(part) + (part == 84 ? "\\final\\" : "");
    // Checks the generated data itself, so that a slip in the arithmetic above is not taken for a
    // parser error.
    ASSERT_TRUE(parts[83].startsWith("\\player_492\\Player 492\\frags_492\\492\\ping_492\\ 61"));
    ASSERT_TRUE(parts[83].endsWith("\\ngsecret_499\\true\\queryid\\81.84\\final\\"));

    auto conversation = startConversation(Protocol::GameSpy);
    QList<QByteArray> followUps;
    for (int i = 0; i < 84; ++i) {
        // 47 and 84 have no common divisor, so the remainder takes each value from 0 to 83 once.
        // The final part 84 comes at i = 25, since 1175 % 84 = 83, and part 38 comes last.
        const int part = (i * 47) % 84 + 1; // 1, 48, 11, 58, ... every part once
        const Step step = conversation->take(parts[part - 1], followUps);
        // Neither the final mark nor the number of players seen may end the conversation before
        // all 84 parts are in.
        EXPECT_EQ(step, i == 83 ? Step::Done : Step::Waiting) << "part " << part;
        // A copy of a part that is in already (the retry's answer) changes nothing.
        if (i == 10) {
            // If the copy were counted as a part of its own, Done would come one step early, at i
            // = 82.
            EXPECT_EQ(conversation->take(parts[part - 1], followUps), Step::Waiting);
        }
    }
    ASSERT_TRUE(conversation->answered());
    const ServerStatus status = conversation->status();
    EXPECT_EQ(status.map, "DM-Deck16][");
    EXPECT_EQ(status.players, 500);
    EXPECT_EQ(status.maxPlayers, 510);
    ASSERT_EQ(status.playerList.size(), 256);
    // The list goes by player number. In order of arrival it would begin with Player 276, the
    // first of part 48: (48 - 2) * 6 = 276.
    EXPECT_EQ(status.playerList[0], (Player{QStringLiteral("Player 0"), 0}));
    EXPECT_EQ(status.playerList[1], (Player{QStringLiteral("Player 1"), 1}));
    EXPECT_EQ(status.playerList[255], (Player{QStringLiteral("Player 255"), 255}));
    EXPECT_TRUE(followUps.isEmpty());
}

struct TextCase {
    const char *name;
    QByteArray raw;
    ColourCodes codes;
    QString shown;
};

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, ShownAsPlainText) {
    EXPECT_EQ(serverText(GetParam().raw, GetParam().codes), GetParam().shown);
}

// In CaretColours ^1 and ^2 vanish, the first caret of ^^d stays because a caret follows it, ^d
// vanishes, and the lone caret at the end stays: Re^^. With Escape, 1b goes together with the
// three bytes after it; with None only the control character itself goes, so [31m remains. Bytes
// that are not valid UTF-8 are read as Latin-1, where e9 is é.
INSTANTIATE_TEST_SUITE_P(
    Names, TextTest,
    ::testing::Values(
        TextCase{"Utf8", "P\xc5\x99\xc3\xad\x6c\x69\xc5\xa1", ColourCodes::None,
                 QStringLiteral("Příliš")},
        TextCase{"InvalidUtf8IsLatin1", "Caf\xe9 \xff", ColourCodes::None,
                 QStringLiteral("Café ÿ")},
        TextCase{"CaretColours", "^1R^2e^^d^", ColourCodes::Caret, QStringLiteral("Re^^")},
        TextCase{"EscapeColours", "\x1b\xff\x10\x10Hot\x1b\x01\x01\x01 Dog", ColourCodes::Escape,
                 QStringLiteral("Hot Dog")},
        TextCase{"ControlCharactersDropped", "a\x1b[31mb\tc\x07", ColourCodes::None,
                 QStringLiteral("a[31mbc")},
        TextCase{"Markup", "<i>x</i>", ColourCodes::None, QStringLiteral("<i>x</i>")},
        TextCase{"CutAtSixtyFour", QByteArray(100, 'w'), ColourCodes::None, QString(64, 'w')}),
    [](const auto &test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- reports

const QList<ReportRow> Rows{
    {"TH^AIM/AWP", "cs.test:27016", 27016, Protocol::A2s,
     ServerStatus{Outcome::Answered, "de_dust2", 2, 32, 14, {{"Ann", 5}, {"\"Bob\"", -1}}}},
    {"UT", "ut.test:7777", 7778, Protocol::GameSpy,
     ServerStatus{Outcome::NoAnswer, {}, 0, 0, -1, {}}},
};

// Each column is as wide as its widest cell plus two spaces: TH^AIM/AWP has 10 characters, so
// Address starts 12 characters in. Without an answer the line ends after the status, with no
// trailing blanks and no ping of -1.
TEST(Reports, TextTableOneLineAServer) {
    EXPECT_EQ(textReport(Rows),
              "Server      Address        Protocol  Status     Map       Players  Ping\n"
              "TH^AIM/AWP  cs.test:27016  a2s       answered   de_dust2  2/32     14 ms\n"
              "UT          ut.test:7777   gamespy   no answer\n");
}

// Keys are in alphabetical order and the layout is compared down to the last line break. Without
// an answer the map, counts and ping are null, which keeps unknown apart from a real 0, while
// playerList stays an empty array. The address keeps the given port 7777 and queryPort has 7778.
TEST(Reports, JsonWithPlayersAndReasons) {
    EXPECT_EQ(jsonReport(Rows), R"({
    "servers": [
        {
            "address": "cs.test:27016",
            "answered": true,
            "caption": "TH^AIM/AWP",
            "map": "de_dust2",
            "maxPlayers": 32,
            "pingMs": 14,
            "playerList": [
                {
                    "name": "Ann",
                    "score": 5
                },
                {
                    "name": "\"Bob\"",
                    "score": -1
                }
            ],
            "players": 2,
            "protocol": "a2s",
            "queryPort": 27016,
            "status": "answered"
        },
        {
            "address": "ut.test:7777",
            "answered": false,
            "caption": "UT",
            "map": null,
            "maxPlayers": null,
            "pingMs": null,
            "playerList": [
            ],
            "players": null,
            "protocol": "gamespy",
            "queryPort": 7778,
            "status": "no answer"
        }
    ]
}
)");
}

} // namespace
} // namespace vorbix::query
