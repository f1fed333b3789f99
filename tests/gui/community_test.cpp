// The community windows and links: the main window's openers, the about
// window's links, modality and stacking, and the windows' own buttons.
#include "client/windows/about_window.h"
#include "client/windows/bug_report_window.h"
#include "client/windows/chat_window.h"
#include "client/windows/news_window.h"
#include "client/windows/settings_window.h"
#include "client/windows/speed_test_window.h"
#include "tests/gui/support/client_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace vorbix::testing {
namespace {

// Clicks the openers of the main window and the links of the about window, and checks what each
// one does: a page in the browser, a modal window or the chat. Tables pair each control with its
// Effect, and run() fires the control and closes the modal window it brings, while services_
// records cues and browser pages for the checks afterwards. Later tests take the windows one at a
// time. Site must stay above the tables, because objects in one source file are initialised in
// order and the tables build their addresses from it.
const SiteConfig Site = RecordingServices::testSite();

// What a click must do: open a page in the browser, show a window modally, or
// bring up the chat.
struct Effect {
    QString browserUrl;  // empty: none
    QString modalWindow; // objectName, empty: none
    // False is checked too: the opener test then expects the chat to stay hidden.
    bool chat = false;
};

Effect browser(const QString &url) {
    return {url, {}, false};
}
Effect modal(const char *window) {
    return {{}, QString::fromLatin1(window), false};
}
// Like Site, this must be initialised before Openers, which copies it.
const Effect Chat{{}, {}, true};

struct OpenerCase {
    const char *control; // in the main window; "About1" is the tray menu item
    // Whether a press cue is due when sounds are on. Controls with the same target can differ:
    // Image20 and Image19 open the same ban list, the first silently and the second with the cue.
    bool pressCue;
    Effect effect;
};

const OpenerCase Openers[] = {
    {"Image1", true, browser(Site.siteBase)},
    {"Image13", true, modal("TForm5")},
    {"Image21", true, modal("TForm5")},
    {"Image112", true, modal("TForm9")},
    {"Image113", true, modal("TForm9")},
    {"Image125", true, modal("TForm7")},
    {"Image126", true, modal("TForm7")},
    {"Image127", true, modal("TForm8")},
    {"Image128", true, modal("TForm8")},
    {"Image133", true, Chat},
    {"Image117", true, Chat},
    {"Image20", false, browser(Site.siteBase + "/amxbans/ban_list.php")},
    {"Image19", true, browser(Site.siteBase + "/amxbans/ban_list.php")},
    {"Image27", false, browser(Site.forumBase)},
    {"Image28", true, browser(Site.forumBase)},
    {"Label8", true, modal("TForm7")},
    {"About1", false, modal("TForm7")},
};

class CommunityTest : public ClientFixture {
protected:
    // Sets the check box of the settings window directly, so no data.dat is needed to switch the
    // cues.
    void setSounds(bool on) { windows().settings->CheckBox1->setChecked(on); }

    // Runs trigger; a modal window that comes up is noted with the cues played by
    // then, and closed.
    struct Seen {
        // Stays empty when no modal window came up, which is what an Effect without a modalWindow
        // expects.
        QString modal;
        QStringList cuesBeforeModal;
    };
    // The handler has to be in place before trigger() runs, because a modal window holds trigger()
    // until it is closed, and closing it is the handler's work. The handler writes into the local
    // seen by reference, so it must have run by the time this returns.
    Seen run(const std::function<void()> &trigger, bool expectModal) {
        Seen seen;
        if (expectModal)
            whenModalShown([&](QWidget *window) {
                seen.modal = window->objectName();
                seen.cuesBeforeModal = services_.cues.played;
                window->close();
            });
        trigger();
        return seen;
    }

    // Matches the whole text, since "Tarnhold" is also the beginning of "Tarnhold FORUM".
    QLabel *aboutLink(const QString &text) {
        for (auto *label : windows().about->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        // ASSERT macros cannot be used in a function that returns a value, so the failure is noted
        // here and the caller has to check for null.
        ADD_FAILURE() << "no link " << text.toStdString();
        return nullptr;
    }
    // The widget must not be null, as its rectangle is read to find the middle.
    static void click(QWidget *widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

class OpenerTest : public CommunityTest,
                   public ::testing::WithParamInterface<std::tuple<OpenerCase, bool>> {};

TEST_P(OpenerTest, RunsItsActionWithItsCue) {
    const auto &[c, sounds] = GetParam();
    setSounds(sounds);
    // Both are needed: Image20 stays silent with sounds on, and Image1 stays silent with sounds
    // off.
    const bool cue = c.pressCue && sounds;

    const Seen seen = run(
        [&, control = QString::fromLatin1(c.control)] {
            // About1 is a menu action and not a widget, so it is triggered instead of clicked.
            if (control == QLatin1String("About1"))
                main().About1->trigger();
            else
                clickMain(control);
        },
        !c.effect.modalWindow.isEmpty());

    EXPECT_EQ(services_.cues.played, cue ? QStringList{"press.wav"} : QStringList{});
    // The flag is expected at "1" just when a press cue was played. The about window's links,
    // which wait for their cue, leave it at "0".
    EXPECT_EQ(main().hoverCueFlag(), cue ? "1" : "0");
    EXPECT_EQ(seen.modal, c.effect.modalWindow);
    if (!seen.modal.isEmpty()) {
        // The cues noted as the window appeared equal those at the end, so the cue was played
        // before the window and nothing was added after it.
        EXPECT_EQ(seen.cuesBeforeModal, services_.cues.played) << "the cue comes first";
    }
    // Left empty for openers without a page, so a browser opened by mistake fails the comparison.
    std::vector<QUrl> expectedOpened;
    if (!c.effect.browserUrl.isEmpty())
        expectedOpened.push_back(QUrl(c.effect.browserUrl));
    EXPECT_EQ(services_.browser.opened, expectedOpened);
    EXPECT_EQ(windows().chat->isVisible(), c.effect.chat);
}

// Each of the 17 openers runs with sounds on and off, 34 tests in all, with names such as
// Image1_SoundsOn.
INSTANTIATE_TEST_SUITE_P(MainWindow, OpenerTest,
                         ::testing::Combine(::testing::ValuesIn(Openers), ::testing::Bool()),
                         [](const auto &test) {
                             return std::string(std::get<0>(test.param).control) +
                                    (std::get<1>(test.param) ? "_SoundsOn" : "_SoundsOff");
                         });

TEST_F(CommunityTest, SpeedTestLoadsItsPageEachTimeItOpens) {
    auto *view = recorded(windows().speedTest->WebBrowser1);
    for (int opening = 1; opening <= 2; ++opening) {
        run([&] { clickMain(QStringLiteral("Image112")); }, true);
        // The exact count also shows that creating the window loads nothing: one page after the
        // first opening, two after the second.
        EXPECT_EQ(view->navigations.size(), static_cast<std::size_t>(opening));
    }
    EXPECT_EQ(view->url(), QUrl(Site.siteBase + "/serverstatus/speedtest/"));
}

// ---- the about window --------------------------------------------------------

struct LinkCase {
    const char *text;
    Effect effect;
};

// The texts must match the labels to the letter, the blank at the end of "Bug Report " included.
// The site and forum links end in a slash that the main window's openers lack, and QUrl tells the
// two apart.
const LinkCase Links[] = {
    {"Tarnhold", browser(Site.siteBase + "/")}, {"Tarnhold FORUM", browser(Site.forumBase + "/")},
    {"Vorbix on Tarnhold", modal("TForm8")},    {"Speedtest of net", modal("TForm9")},
    {"Bug Report ", modal("TForm8")},           {"Author's web", browser(Site.authorPageUrl)},
};

class AboutLinkTest : public CommunityTest,
                      public ::testing::WithParamInterface<std::tuple<LinkCase, bool>> {};

TEST_P(AboutLinkTest, PlaysTheCueToItsEndThenRunsItsAction) {
    const auto &[c, sounds] = GetParam();
    setSounds(sounds);
    windows().about->show();
    QLabel *link = aboutLink(QString::fromLatin1(c.text));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    const Seen seen = run([&] { click(link); }, !c.effect.modalWindow.isEmpty());

    // The "(wait)" mark records a cue that is played to its end before the action goes on, unlike
    // the plain "press.wav" of the main window.
    const QStringList cue = sounds ? QStringList{"press.wav (wait)"} : QStringList{};
    EXPECT_EQ(services_.cues.played, cue);
    EXPECT_EQ(main().hoverCueFlag(), "0");
    EXPECT_EQ(seen.modal, c.effect.modalWindow);
    std::vector<QUrl> expectedOpened;
    if (!c.effect.browserUrl.isEmpty())
        expectedOpened.push_back(QUrl(c.effect.browserUrl));
    EXPECT_EQ(services_.browser.opened, expectedOpened);
    EXPECT_TRUE(windows().about->isVisible()) << "a link leaves the about window open";
}

INSTANTIATE_TEST_SUITE_P(Links, AboutLinkTest,
                         ::testing::Combine(::testing::ValuesIn(Links), ::testing::Bool()),
                         [](const auto &test) {
                             // Test names may hold only letters, digits and underscores, so the
                             // other characters are dropped: "Author's web" with sounds on becomes
                             // Authorsweb_SoundsOn. The cast is there because isalnum is undefined
                             // for negative char values.
                             std::string name;
                             for (const char *c = std::get<0>(test.param).text; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name + (std::get<1>(test.param) ? "_SoundsOn" : "_SoundsOff");
                         });

TEST_F(CommunityTest, AboutOkPlaysTheCueToItsEndAndCloses) {
    setSounds(true);
    windows().about->show();
    windows().about->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(services_.cues.played, QStringList{"press.wav (wait)"});
    EXPECT_FALSE(windows().about->isVisible());
}

TEST_F(CommunityTest, SpeedTestFromTheAboutWindowLiesAboveItAndReturnsToIt) {
    // Transparency has to be on, or the opacity of 230 expected below would not be set.
    loadSettings(client(), [] {}); // no data.dat: transparency on
    QWidget *aboveAbout = nullptr;
    QWidget *afterSpeedTest = nullptr;
    int speedTestOpacity = 0;
    int aboutOpacity = 0;
    whenModalShown([&](QWidget *about) {
        ASSERT_EQ(about, windows().about);
        // Set from inside the first handler and before the click on the link, because that click
        // does not return until the speed test window has closed.
        whenModalShown([&](QWidget *speedTest) {
            aboveAbout = speedTest;
            // Qt keeps opacity as a fraction from 0 to 1, so 230 of 255 is about 0.902; rounding
            // brings back the whole number.
            speedTestOpacity = qRound(speedTest->windowOpacity() * 255);
            aboutOpacity = qRound(about->windowOpacity() * 255);
            EXPECT_TRUE(about->isVisible());
            speedTest->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        click(aboutLink(QStringLiteral("Speedtest of net")));
        // Read once the speed test has closed and before the about window does, the one moment
        // that shows which window is modal again.
        afterSpeedTest = QApplication::activeModalWidget();
        // Lets the click on Image125 below return.
        about->close();
    });
    clickMain(QStringLiteral("Image125"));

    EXPECT_EQ(aboveAbout, windows().speedTest);
    EXPECT_EQ(afterSpeedTest, windows().about) << "OK returns to the about window, still modal";
    EXPECT_EQ(speedTestOpacity, 230);
    EXPECT_EQ(aboutOpacity, 255);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- the bug report window ---------------------------------------------------

TEST_F(CommunityTest, BugReportPageLoadsOnceAtCreationAndNotOnLaterOpenings) {
    auto *view = recorded(windows().bugReport->WebBrowser1);
    // The page is already loaded before any opening, and its address is built on siteBaseBare, not
    // on siteBase as the speed test's is.
    EXPECT_EQ(view->navigations,
              std::vector<QUrl>{QUrl(Site.siteBaseBare + "/serverstatus/bug.php")});
    for (const char *opener : {"Image127", "Image128"})
        run([&] { clickMain(QString::fromLatin1(opener)); }, true);
    EXPECT_EQ(view->navigations.size(), 1u);
}

TEST_F(CommunityTest, BugReportOkCuesAndClosesAndThePanelBesideItClosesSilently) {
    setSounds(true);
    TForm8 &window = *windows().bugReport;
    // Shown directly and not through an opener, so no modal window holds the test and no opener's
    // cue mixes with those counted.
    window.show();
    window.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(services_.cues.played, QStringList{"press.wav (wait)"});

    window.show();
    auto *panel = window.findChild<QWidget *>(QStringLiteral("Panel2"));
    ASSERT_TRUE(panel);
    // The point is in the panel's own coordinates, near its left edge and away from the button.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 16));
    EXPECT_FALSE(window.isVisible());
    // Still the one cue from OK, so closing by the panel added none.
    EXPECT_EQ(services_.cues.played.size(), 1);
}

// ---- the chat and news windows -----------------------------------------------

TEST_F(CommunityTest, ChatOpenedTwiceIsOneWindowReloadedAndNotBlocking) {
    // The second click can reach the main window because the chat is not modal.
    for (int opening = 0; opening < 2; ++opening)
        clickMain(QStringLiteral("Image133"));
    EXPECT_EQ(main().findChildren<TForm6 *>().size(), 1);
    EXPECT_TRUE(windows().chat->isVisible());
    EXPECT_TRUE(windows().chat->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QUrl chat(Site.forumBase + "/chat/");
    // One load for each opening, both of the same page.
    EXPECT_EQ(recorded(windows().chat->WebBrowser1)->navigations, (std::vector<QUrl>{chat, chat}));
}

TEST_F(CommunityTest, NewsButtonsChangeOnlyTheNewsWindowsOwnPage) {
    TForm15 &news = *windows().news;
    news.show();
    EXPECT_TRUE(news.isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto *view = recorded(news.WebBrowser1);
    const auto button = [&](const char *caption) {
        for (auto *b : news.findChildren<QPushButton *>())
            if (b->text() == QLatin1String(caption))
                return b;
        // The cast gives both returns the same type, without which the lambda's return type could
        // not be deduced.
        return static_cast<QPushButton *>(nullptr);
    };
    // With sounds off, the check at the end that no cue was played would prove nothing.
    setSounds(true);
    button("Visit Tarnhold")->click();
    EXPECT_EQ(view->url(), QUrl(Site.siteBase));
    button("Home")->click();
    EXPECT_EQ(view->url(), QUrl(Site.siteBase + "/serverstatus/th_news.php"));
    EXPECT_TRUE(services_.browser.opened.empty()) << "no browser starts";
    // The main window has a browser view of its own, which the news buttons must leave alone.
    EXPECT_TRUE(recorded(main().WebBrowser2)->navigations.empty());
    button("OK")->click();
    EXPECT_FALSE(news.isVisible());
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

TEST_F(CommunityTest, WindowsHaveTheirCaptionsAndSizes) {
    struct Expected {
        QWidget *window;
        const char *caption;
        QSize size;
    };
    for (const Expected &e : {Expected{windows().about, "About VO Raze Ziroda", {310, 463}},
                              Expected{windows().bugReport, "Vorbix BUG REPORT", {426, 312}},
                              Expected{windows().speedTest, "Speedtest of net", {596, 378}},
                              Expected{windows().chat, "Chat - v testování", {623, 431}},
                              Expected{windows().news, "Tarnhold - Novinky / News", {512, 309}}}) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.window->windowTitle(), QString::fromUtf8(e.caption));
        // QWidget::size() leaves out the window frame, so the sizes do not depend on the window
        // manager's borders.
        EXPECT_EQ(e.window->size(), e.size);
    }
}

} // namespace
} // namespace vorbix::testing
