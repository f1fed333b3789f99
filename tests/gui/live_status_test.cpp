// The servers' own status in the main window: tooltips on the row captions and join
// buttons, dimmed captions for servers that did not answer, the tray hint, and when
// rounds run. Real rounds against fake game servers on a loopback address.
#include "client/commands/status_command.h"
#include "client/settings/language.h"
#include "client/status/live_status.h"
#include "site/fake_game_server.h"
#include "tests/gui/support/shown_main_window.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTextDocument>

namespace vorbix::testing {
namespace {

const QHostAddress Servers = randomLoopbackAddress();

// What a person reads in a tooltip.
QString shownText(const QString &toolTip) {
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText().trimmed();
}

class LiveStatusTest : public ClientFixture {
protected:
    SiteConfig site() override {
        SiteConfig config = RecordingServices::testSite();
        for (QString *host : {&config.csHostA, &config.csHostB, &config.codHost, &config.cod2Host,
                              &config.avpHost, &config.unrealHost})
            *host = Servers.toString();
        return config;
    }

    bool roundShown() {
        QSignalSpy shown(&main().liveStatus(), &LiveStatus::shown);
        main().liveStatus().startRound();
        return shown.wait(5000);
    }

    QWidget *widget(const char *name) { return main().control<QWidget>(QString::fromLatin1(name)); }
    QColor captionColour(const char *name) {
        return main()
            .control<QLabel>(QString::fromLatin1(name))
            ->palette()
            .color(QPalette::WindowText);
    }

    // Row 1 has a player whose name looks like markup; row 4 and row 13 stay silent.
    CatalogueFakes fakes{Servers, {4, 13}, [](int row, FakeServerSetup &setup) {
                             if (row == 1)
                                 setup.players = {{"<b>Bold</b>", 7}, {"Ann", -2}};
                         }};
};

// What a row's status says in one interface language.
struct StatusTexts {
    const char *label;
    language::Language language;
    const char *map;     // row 1
    const char *players; // row 1
    const char *ping;    // row 1, up to the number
    QStringList table;   // row 1's players
    const char *gameSpyPlayers;
    const char *gameSpyMap;
    const char *silent; // after the caption
    const char *trayHint;
};

class LiveStatusLanguage : public LiveStatusTest,
                           public ::testing::WithParamInterface<StatusTexts> {};

TEST_P(LiveStatusLanguage, RowsShowTheirServersWithoutMovingAnything) {
    const StatusTexts &texts = GetParam();
    ASSERT_TRUE(fakes.allListening());
    switchLanguage(client(), texts.language);
    struct Place {
        QRect geometry;
        QString text;
    };
    const char *const watched[] = {"Label9", "Label12", "Label48", "Image14", "Image17"};
    std::map<std::string, Place> before;
    for (const char *name : watched) {
        auto *label = qobject_cast<QLabel *>(widget(name));
        before[name] = {widget(name)->geometry(), label ? label->text() : QString()};
    }

    ASSERT_TRUE(roundShown());

    // Row 1 answered: its caption, join button and the button's highlight tell the same.
    const QString rowOne = widget("Label9")->toolTip();
    for (const char *name : {"Image14", "Image23"})
        EXPECT_EQ(widget(name)->toolTip(), rowOne) << name;
    const QStringList lines = shownText(rowOne).split('\n');
    ASSERT_GE(lines.size(), 7) << shownText(rowOne).toStdString();
    EXPECT_EQ(lines[0], "TH^AIM/AWP");
    EXPECT_EQ(lines[1], QString::fromUtf8(texts.map));
    EXPECT_EQ(lines[2], QString::fromUtf8(texts.players));
    EXPECT_TRUE(lines[3].startsWith(QString::fromUtf8(texts.ping)) && lines[3].endsWith(" ms"))
        << lines[3].toStdString();
    EXPECT_EQ(lines.mid(4), texts.table);
    EXPECT_EQ(captionColour("Label9"), QColor(Qt::white));

    // A GameSpy row whose reply came in three parts out of order.
    EXPECT_TRUE(
        shownText(widget("Label43")->toolTip()).contains(QString::fromUtf8(texts.gameSpyPlayers)));
    EXPECT_TRUE(
        shownText(widget("Image147")->toolTip()).contains(QString::fromUtf8(texts.gameSpyMap)));

    // Silent rows: dimmed, and their tooltip says so.
    for (const auto &[caption, button, name] : {std::tuple{"Label12", "Image17", "TH^GunGame"},
                                                std::tuple{"Label48", "Image146", "UT"}}) {
        SCOPED_TRACE(caption);
        const QString text = QString::fromUtf8(name) + "\n" + QString::fromUtf8(texts.silent);
        EXPECT_EQ(shownText(widget(caption)->toolTip()), text);
        EXPECT_EQ(shownText(widget(button)->toolTip()), text);
        EXPECT_EQ(captionColour(caption), QColor(0x70, 0x70, 0x70));
    }

    // 1 + 2 + ... + 14 players, row 1 with two instead of one, rows 4 and 13 silent.
    EXPECT_EQ(main().Tray->toolTip(), QString::fromUtf8(texts.trayHint));

    for (const char *name : watched) {
        auto *label = qobject_cast<QLabel *>(widget(name));
        EXPECT_EQ(widget(name)->geometry(), before[name].geometry) << name;
        EXPECT_EQ(label ? label->text() : QString(), before[name].text) << name;
    }
}

const StatusTexts English{"english",        language::Language::English,
                          "Map: map1",      "Players: 2/32",
                          "Ping: ",         {"Player", "Score", "<b>Bold</b>", "7", "Ann", "-2"},
                          "Players: 12/32", "Map: map14",
                          "no answer",      "VO Raze Ziroda\nPlayers online: 89"};
const StatusTexts Czech{"czech",        language::Language::Czech,
                        "Mapa: map1",   "Hráči: 2/32",
                        "Ping: ",       {"Hráč", "Skóre", "<b>Bold</b>", "7", "Ann", "-2"},
                        "Hráči: 12/32", "Mapa: map14",
                        "bez odpovědi", "VO Raze Ziroda\nHráčů online: 89"};

INSTANTIATE_TEST_SUITE_P(Languages, LiveStatusLanguage, ::testing::Values(English, Czech),
                         [](const auto &test) { return std::string(test.param.label); });

// A flag click tells the last round again in the new language, without asking anew.
TEST_F(LiveStatusTest, TheShownRoundFollowsAFlagClick) {
    ASSERT_TRUE(roundShown());
    ASSERT_EQ(shownText(widget("Label12")->toolTip()), "TH^GunGame\nbez odpovědi");

    switchLanguage(client(), language::Language::English);
    EXPECT_FALSE(main().liveStatus().round().isRunning());
    EXPECT_EQ(shownText(widget("Label12")->toolTip()), "TH^GunGame\nno answer");
    EXPECT_EQ(main().Tray->toolTip(), "VO Raze Ziroda\nPlayers online: 89");
    EXPECT_EQ(main().control<QLabel>("Label40")->text(), "Server status:");

    switchLanguage(client(), language::Language::Czech);
    EXPECT_EQ(shownText(widget("Label12")->toolTip()), "TH^GunGame\nbez odpovědi");
    EXPECT_EQ(main().control<QLabel>("Label40")->text(), "Stav serveru:");
}

TEST_F(LiveStatusTest, AServerThatComesBackIsShownAgain) {
    ASSERT_TRUE(roundShown());
    ASSERT_EQ(captionColour("Label12"), QColor(0x70, 0x70, 0x70));
    fakes.servers[3].reset();
    fakes.servers[3] = std::make_unique<FakeGameServer>(Servers, 27112, FakeServerSetup{});
    ASSERT_TRUE(fakes.servers[3]->listening());

    ASSERT_TRUE(roundShown());

    EXPECT_EQ(captionColour("Label12"), QColor(Qt::white));
    EXPECT_TRUE(shownText(widget("Label12")->toolTip()).contains("Mapa: de_dust2"));
}

TEST_F(LiveStatusTest, RoundsRunAfterStartUpAndWithTheCounterOnlyWhileShown) {
    QSignalSpy shown(&main().liveStatus(), &LiveStatus::shown);
    ASSERT_TRUE(showMainWindow(main()));
    ASSERT_TRUE(shown.wait(5000)) << "no round after the start-up window closed";

    main().minimiseClient();
    ASSERT_TRUE(main().isMinimized());
    main().onlinecounterTimer();
    EXPECT_FALSE(main().liveStatus().round().isRunning()) << "asked while minimised";

    main().restoreClient();
    main().onlinecounterTimer();
    EXPECT_TRUE(main().liveStatus().round().isRunning());
    EXPECT_TRUE(shown.wait(5000));
}

// A join goes out at once while a round waits for silent servers.
TEST_F(LiveStatusTest, JoinIsNotHeldUpByARound) {
    main().liveStatus().startRound();
    ASSERT_TRUE(main().liveStatus().round().isRunning());
    clickMain("Image15");
    EXPECT_EQ(services_.launcher.launches.size(), 1u);
    EXPECT_TRUE(main().liveStatus().round().isRunning());
}

// The command line: the status word first, or the client starts as ever.
TEST(StatusCommandLine, OnlyALeadingStatusWordAsksForIt) {
    EXPECT_FALSE(statusCommand(QStringList{}));
    EXPECT_FALSE(statusCommand(QStringList{"--json"}));
    EXPECT_FALSE(statusCommand(QStringList{"--join", "TH^RENT", "--password", "--status"}));

    const auto text = statusCommand(QStringList{"--status"});
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->json);
    EXPECT_EQ(text->error, "");

    const auto json = statusCommand(QStringList{"--status", "--json"});
    ASSERT_TRUE(json);
    EXPECT_TRUE(json->json);
    EXPECT_EQ(json->error, "");

    const auto wrong = statusCommand(QStringList{"--status", "--xml", "--json"});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->error, "unknown option --xml");
}

} // namespace
} // namespace vorbix::testing
