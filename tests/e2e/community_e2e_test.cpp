// The real client's community windows, each opened from the main window at its
// client coordinates, looked at in a screenshot, and closed with its own button.
#include "tests/e2e/client_e2e.h"
#include "ui/message_window.h"

namespace vorbix::e2e {
namespace {

struct Opening {
    const char *name;
    QPoint opener;      // in the main window
    const char *title;  // of the window that opens
    QPoint closeButton; // in that window
};

QPoint messageWindowOk(QSize client) {
    return {client.width() / 2,
            client.height() - MessageWindow::Margin - MessageWindow::ButtonSize.height() / 2};
}

using CommunityEndToEnd = ClientEndToEnd;

TEST_F(CommunityEndToEnd, EveryWindowOpensFromTheMainWindowAndClosesWithItsButton) {
    writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
    writeSiteIni(startSite());
    writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\n");
    startClient();

    const QString main = waitForWindow(MainTitle);
    ASSERT_FALSE(main.isEmpty()) << "the main window never appeared";
    const QString news = waitForWindow(QStringLiteral("Tarnhold - Novinky / News"));
    ASSERT_FALSE(news.isEmpty()) << "the news window never appeared";
    QThread::msleep(1000);
    screenshot("community_e2e_news");
    clickAt(news, {512 - 18, 309 - 13}); // "OK" at the right edge of its panel
    ASSERT_TRUE(waitFor([] { return visibleWindow("Tarnhold - Novinky / News").isEmpty(); }));

    const Opening openings[] = {
        {"settings", {445, 77}, "Vorbix - Nastavení", {}},
        {"no_update", {475, 77}, "Vorbix: Aktualizace / Update", messageWindowOk({394, 74})},
        {"speed_test", {575, 78}, "Speedtest of net", {596 - 37, 378 - 9}},
        {"about", {611, 79}, "About VO Raze Ziroda", {112 + 37, 438 + 8}},
        {"bug_report", {650, 78}, "Vorbix BUG REPORT", {376 + 21, 312 - 32 + 6 + 11}},
    };
    for (const Opening &opening : openings) {
        SCOPED_TRACE(opening.name);
        clickAt(main, opening.opener);
        const QString window = waitForWindow(QString::fromUtf8(opening.title), 60000);
        ASSERT_FALSE(window.isEmpty()) << "it never opened";
        QThread::msleep(1500);
        screenshot(QStringLiteral("community_e2e_") + opening.name);
        if (opening.closeButton.isNull())
            pressKey(window, QStringLiteral("Escape"));
        else
            clickAt(window, opening.closeButton);
        EXPECT_TRUE(waitFor([&] { return visibleWindow(opening.title).isEmpty(); }, 30000))
            << "it did not close";
        QThread::msleep(500); // the main window takes input again
    }

    clickAt(main, {107, 12}); // CHAT
    ASSERT_FALSE(waitForWindow(QStringLiteral("Chat - v testování"), 60000).isEmpty());
    QThread::msleep(1500);
    screenshot("community_e2e_chat");
}

} // namespace
} // namespace vorbix::e2e
