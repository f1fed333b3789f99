// The real web views on the web engine module against a loopback site: pages are
// fetched, reloaded, loaded without a widget, same-site pages share one renderer,
// shown pages sleep while the client is minimised and come back as they were left
// while the hidden ones go on (fetched plainly, within bounds), and pages hand only web
// addresses to the desktop, only for the player's click, and keep no window they open.
#include "client/web/web_engine_view.h"
#include "tests/support/process_tree.h"
#include "tests/support/recorder_log.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vorbix {
namespace {

const QByteArray Page = "<html><body>status</body></html>";

class WebEngineViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *path : {"/a.php", "/b.php", "/c.php"})
            server.serveBytes(path, Page, "text/html");
    }
    QUrl url(const char *path) const { return QUrl(server.url(QString::fromLatin1(path))); }
    bool requested(const char *path, int times) {
        return QTest::qWaitFor([&] { return server.hits(path) >= times; }, 20000);
    }

    test::TestHttpServer server;
    // Outlives the window, whose pages use its profile.
    WebEngineViewFactory factory{QStringLiteral(VORBIX_APP_DIR "/vorbix_webengine")};
    QWidget window;
};

// Renderers are forked by the engine's zygote, a child of ours: our grandchildren.
int rendererProcesses() {
    const testing::ProcessParents parents = testing::processParents();
    return static_cast<int>(std::count_if(parents.begin(), parents.end(), [&](const auto &process) {
        return testing::generationBelow(parents, process.first, getpid()) == 2;
    }));
}

TEST_F(WebEngineViewTest, LoadsWaitForTheEngineToStart) {
    WebView *shown = factory.createView(&window, "WebBrowser1", QRect(0, 0, 200, 100));
    WebView *hidden = factory.createHiddenView(&window, "WebBrowser4");
    shown->Navigate(url("/c.php"));
    shown->Navigate(url("/a.php"));
    hidden->Navigate(url("/b.php"));
    QTest::qWait(300);
    EXPECT_EQ(server.hits(), 0) << "a page loaded before the engine started";
    EXPECT_EQ(shown->url(), url("/a.php"));

    factory.start();
    EXPECT_TRUE(requested("/a.php", 1) && requested("/b.php", 1));
    EXPECT_EQ(server.hits("/c.php"), 0) << "a superseded page was loaded";
}

// A window that holds its views loads their pages all the same, and shows them
// only once released.
TEST_F(WebEngineViewTest, HeldWindowLoadsFirstAndShowsOnRelease) {
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(0, 0, 200, 100));
    factory.holdViews(&window);
    factory.start();
    view->Navigate(url("/a.php"));
    ASSERT_TRUE(requested("/a.php", 1));
    EXPECT_EQ(view->widget()->findChild<QWebEngineView *>(), nullptr);

    factory.releaseViews(&window);
    EXPECT_NE(view->widget()->findChild<QWebEngineView *>(), nullptr);
    EXPECT_EQ(server.hits("/a.php"), 1) << "showing the page loaded it again";
}

TEST_F(WebEngineViewTest, ShownViewLoadsAndReloadsItsPage) {
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(5, 6, 300, 200));
    ASSERT_NE(view->widget(), nullptr);
    EXPECT_EQ(view->widget()->objectName(), "WebBrowser1");
    EXPECT_EQ(view->widget()->geometry(), QRect(5, 6, 300, 200));
    view->Refresh(); // nothing loaded yet: nothing to reload
    window.show();
    factory.start();

    view->Navigate(url("/a.php"));
    EXPECT_EQ(view->url(), url("/a.php"));
    ASSERT_TRUE(requested("/a.php", 1));
    view->Refresh();
    EXPECT_TRUE(requested("/a.php", 2)) << "Refresh did not load the page again";
}

TEST_F(WebEngineViewTest, HiddenViewLoadsWithoutAWidget) {
    factory.start();
    WebView *view = factory.createHiddenView(&window, "WebBrowser5");
    EXPECT_EQ(view->widget(), nullptr);
    view->Navigate(url("/b.php"));
    ASSERT_TRUE(requested("/b.php", 1));
    view->Refresh();
    EXPECT_TRUE(requested("/b.php", 2));
}

TEST_F(WebEngineViewTest, SameSitePagesShareOneRenderer) {
    window.show();
    factory.start();
    WebView *shown = factory.createView(&window, "WebBrowser1", QRect(0, 0, 200, 100));
    WebView *other = factory.createView(&window, "WebBrowser2", QRect(0, 100, 200, 100));
    WebView *hidden = factory.createHiddenView(&window, "WebBrowser4");
    shown->Navigate(url("/a.php"));
    other->Navigate(url("/b.php"));
    hidden->Navigate(url("/c.php"));
    ASSERT_TRUE(requested("/a.php", 1) && requested("/b.php", 1) && requested("/c.php", 1));
    QTest::qWait(500);
    EXPECT_EQ(rendererProcesses(), 1);
}

// The text of the page that a shown view has on screen; empty without one.
QString shownText(const WebView &view) {
    auto *engineView = view.widget()->findChild<QWebEngineView *>();
    if (!engineView)
        return {};
    // The answer may come after the wait has given up, even as the page goes.
    const auto answer = std::make_shared<std::optional<QString>>();
    engineView->page()->toPlainText([answer](const QString &plain) { *answer = plain; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, 5000) ? **answer : QString();
}

bool showsText(const WebView &view, const QString &text) {
    return QTest::qWaitFor([&] { return shownText(view).contains(text); }, 20000);
}

// Minimised: a shown page that holds nothing of the player's gives its renderer up
// and asks nothing of the site, while the page that is never seen is still asked for
// at every refresh. The restore shows the page again from the engine's cache, without
// a request; the hidden one is not loaded again until its next refresh.
TEST_F(WebEngineViewTest, ShownPagesSleepWhileHiddenPagesGoOn) {
    window.show();
    factory.start();
    WebView *shown = factory.createView(&window, "WebBrowser1", QRect(0, 0, 200, 100));
    WebView *hidden = factory.createHiddenView(&window, "WebBrowser5");
    shown->Navigate(url("/a.php"));
    hidden->Navigate(url("/b.php"));
    ASSERT_TRUE(showsText(*shown, "status"));
    ASSERT_TRUE(requested("/b.php", 1));
    ASSERT_EQ(rendererProcesses(), 1);

    factory.setDormant(true);
    EXPECT_TRUE(QTest::qWaitFor([] { return rendererProcesses() == 0; }, 10000))
        << "the sleeping pages kept their renderer";
    for (int times = 2; times <= 3; ++times) {
        hidden->Refresh();
        EXPECT_TRUE(requested("/b.php", times)) << "the hidden page stopped";
    }
    shown->Refresh();
    QTest::qWait(500);
    EXPECT_EQ(server.hits("/a.php"), 1) << "a sleeping page reached the site";
    EXPECT_EQ(server.hits("/b.php"), 3);
    EXPECT_EQ(rendererProcesses(), 0);

    factory.setDormant(false);
    EXPECT_TRUE(showsText(*shown, "status"));
    EXPECT_EQ(server.hits("/a.php"), 1) << "the restore asked the site for the page";
    EXPECT_EQ(server.hits("/b.php"), 3) << "the restore loaded the hidden page";
    hidden->Refresh();
    EXPECT_TRUE(requested("/b.php", 4));
}

// This process's resident memory in kB.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

// Minimised, a hidden page is a plain GET bounded as the counters' downloads are: an
// answer that never ends is cut at the bound, and nothing of it is kept.
TEST_F(WebEngineViewTest, PlainFetchesWhileAsleepEndAtTheirBound) {
    server.endlessBody("/endless.php");
    factory.start();
    WebView *hidden = factory.createHiddenView(&window, "WebBrowser5");
    hidden->Navigate(url("/endless.php"));
    ASSERT_TRUE(requested("/endless.php", 1));
    factory.setDormant(true);

    const qint64 before = residentKb();
    for (int times = 2; times <= 4; ++times) {
        EXPECT_FALSE(factory.fetchWithoutEngine(url("/endless.php")));
        EXPECT_EQ(server.hits("/endless.php"), times);
    }
    hidden->Refresh();
    EXPECT_EQ(server.hits("/endless.php"), 5) << "the refresh did not wait for its fetch";
    // An answer kept whole would be gigabytes; the sanitizers' allocator alone grows the
    // process by 30 to 50 MB here while the three fetches run.
    EXPECT_LT(residentKb() - before, 96 * 1024) << "the endless answers were kept";

    // A whole page counts, asked for as the engine asks.
    QByteArray userAgent;
    server.handle("/whole.php", [&](const httpd::Request &request) {
        userAgent = request.header("User-Agent");
        return httpd::Response::html(Page);
    });
    EXPECT_TRUE(factory.fetchWithoutEngine(url("/whole.php")));
    EXPECT_EQ(userAgent, factory.engine()->userAgent());
    EXPECT_TRUE(userAgent.contains("QtWebEngine")) << userAgent.toStdString();
}

// The player's hand: real X input at a point of a shown view, and keys typed where the
// pointer is.
void xdotool(const QStringList &args) {
    QProcess::execute(QStringLiteral("xdotool"), args);
}

void clickAt(const WebView &view, QPoint at) {
    const QPoint global = view.widget()->mapToGlobal(at);
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

void type(const QString &text) {
    xdotool({"type", "--delay", "30", text});
}

// What a script evaluates to in the page a shown view has on screen.
QVariant evaluate(const WebView &view, const QString &script) {
    const auto answer = std::make_shared<std::optional<QVariant>>();
    view.widget()->findChild<QWebEngineView *>()->page()->runJavaScript(
        script, [answer](const QVariant &value) { *answer = value; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, 5000) ? **answer : QVariant();
}

// A page the player has used keeps what was left in it through a minimise and a
// restore: the text typed into a field, the page reached by a link and its scroll
// position. The restore asks the site for none of them.
TEST_F(WebEngineViewTest, PagesThePlayerUsedAreKeptAsLeft) {
    server.serveBytes("/bug.php",
                      "<html><body style='margin:0'>report"
                      "<textarea id='text' style='display:block;width:100%;height:80px'>"
                      "</textarea></body></html>",
                      "text/html");
    server.serveBytes("/chat/",
                      "<html><body style='margin:0'><a href='/chat/room.php' "
                      "style='display:block;height:100px'>room</a></body></html>",
                      "text/html");
    server.serveBytes("/chat/room.php",
                      "<html><body>in the room<div style='height:3000px'></div>end</body></html>",
                      "text/html");
    WebView *bug = factory.createView(&window, "WebBrowser1", QRect(0, 0, 400, 150));
    WebView *chat = factory.createView(&window, "WebBrowser2", QRect(0, 150, 400, 150));
    window.resize(400, 300);
    window.show();
    factory.start();
    bug->Navigate(url("/bug.php"));
    chat->Navigate(url("/chat/"));
    ASSERT_TRUE(showsText(*bug, "report") && showsText(*chat, "room"));

    clickAt(*bug, QPoint(50, 60));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(*bug, "document.activeElement.id").toString() == "text"; }));
    type("lost words");
    clickAt(*chat, QPoint(20, 20));
    ASSERT_TRUE(showsText(*chat, "in the room"));
    type(" ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(*chat, "window.scrollY").toInt() > 0; }));
    const int scrolled = evaluate(*chat, "window.scrollY").toInt();
    ASSERT_EQ(evaluate(*bug, "document.getElementById('text').value").toString(), "lost words");

    factory.setDormant(true);
    QTest::qWait(500);
    factory.setDormant(false);
    EXPECT_TRUE(showsText(*chat, "in the room"));
    EXPECT_EQ(evaluate(*chat, "window.scrollY").toInt(), scrolled);
    EXPECT_EQ(evaluate(*bug, "document.getElementById('text').value").toString(), "lost words");
    EXPECT_EQ(server.hits("/bug.php"), 1);
    EXPECT_EQ(server.hits("/chat/"), 1);
    EXPECT_EQ(server.hits("/chat/room.php"), 1);

    // Loading another page forgets the player's use: that page sleeps without a renderer.
    chat->Navigate(url("/chat/"));
    bug->Navigate(url("/bug.php"));
    ASSERT_TRUE(requested("/chat/", 2) && requested("/bug.php", 2));
    ASSERT_TRUE(showsText(*bug, "report") && showsText(*chat, "room"));
    factory.setDormant(true);
    EXPECT_TRUE(QTest::qWaitFor([] { return rendererProcesses() == 0; }, 10000));
}

// A copy of vorbix_recorder named xdg-open, first on PATH, stands in for the desktop:
// both our browser opener and the engine's own handling of other schemes start it.
class DesktopOpenerOnPath {
public:
    DesktopOpenerOnPath()
        : log_(folder_.filePath("opened.log"))
        , oldPath_(qgetenv("PATH")) {
        const QString opener = folder_.filePath("xdg-open");
        QFile::copy(QStringLiteral(VORBIX_RECORDER), opener);
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + oldPath_);
        log_.exportToEnvironment();
    }
    ~DesktopOpenerOnPath() {
        qputenv("PATH", oldPath_);
        qunsetenv(testing::RecorderLog::EnvironmentVariable);
    }

    // The addresses handed over so far, one a line.
    std::string opened(std::size_t waitFor, int timeoutMs) const {
        std::string urls;
        for (const testing::RecorderRecord &record : log_.waitFor(waitFor, timeoutMs))
            urls += record.args.join(' ').toStdString() + '\n';
        return urls;
    }

private:
    QTemporaryDir folder_;
    testing::RecorderLog log_;
    QByteArray oldPath_;
};

// Page row of the table: its whole area is one link, button or form that the player
// clicks.
QByteArray clickablePage(int row, const char *clickable) {
    return "<html><body style='margin:0'>[row " + QByteArray::number(row) + "]" + clickable +
           "</body></html>";
}

#define FILLS "style='position:fixed;top:0;left:0;width:100%;height:100%;display:block'"

struct LinkCase {
    const char *what;
    const char *page;
    const char *handedOn; // the address the desktop is given; empty when refused
};

// Links stay on the web: only an address that would leave the engine and is http or
// https with a host reaches the desktop, clicked by the player in a real page.
TEST_F(WebEngineViewTest, OnlyWebAddressesLeaveTheEngine) {
    const LinkCase cases[] = {
        {"http in a new window",
         "<a target='_blank' href='http://www.example.org/a' " FILLS ">x</a>",
         "http://www.example.org/a"},
        {"https in a new window",
         "<a target='_blank' href='https://www.example.org/b' " FILLS ">x</a>",
         "https://www.example.org/b"},
        {"window.open",
         "<a href='#' onclick=\"window.open('https://www.example.org/c');"
         "return false\" " FILLS ">x</a>",
         "https://www.example.org/c"},
        {"smb", "<a href='smb://files.example.org/share' " FILLS ">x</a>", ""},
        {"file", "<a href='file:///etc/passwd' " FILLS ">x</a>", ""},
        {"steam", "<a href='steam://connect/192.0.2.1:27015' " FILLS ">x</a>", ""},
        {"irc", "<a href='irc://irc.example.org/tarnhold' " FILLS ">x</a>", ""},
        {"mailto", "<a href='mailto:admin@example.org' " FILLS ">x</a>", ""},
        {"custom scheme", "<a href='vorbix-custom:run?x=1' " FILLS ">x</a>", ""},
        {"smb in a new window",
         "<a target='_blank' href='smb://files.example.org/s' " FILLS ">x</a>", ""},
        {"file in a new window", "<a target='_blank' href='file:///etc/passwd' " FILLS ">x</a>",
         ""},
        {"redirect to steam", "<a href='/to-steam' " FILLS ">x</a>", ""},
        {"user and password in a new window",
         "<a target='_blank' href='https://player:secret@www.example.org/d' " FILLS ">x</a>", ""},
        {"form to mailto",
         "<form action='mailto:admin@example.org'><button " FILLS ">x</button></form>", ""},
    };
    server.redirect("/to-steam", "steam://connect/192.0.2.1:27015");
    const DesktopOpenerOnPath desktop;
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    factory.start();

    std::string expected;
    std::size_t handedOn = 0;
    int row = 0;
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray path = "/links/" + QByteArray::number(++row);
        server.serveBytes(path, clickablePage(row, c.page), "text/html");
        view->Navigate(url(path.constData()));
        ASSERT_TRUE(showsText(*view, QStringLiteral("[row %1]").arg(row)));
        clickAt(*view, QPoint(100, 100));
        if (*c.handedOn) {
            expected += std::string(c.handedOn) + '\n';
            EXPECT_EQ(desktop.opened(++handedOn, 10000), expected);
        } else {
            // A refused address leaves no trace: it is given time to arrive all the same.
            EXPECT_EQ(desktop.opened(handedOn + 1, 1500), expected);
        }
    }
}

// A page that opens windows in a loop, on load and on the player's click.
QByteArray floodPage(const char *when, const char *address) {
    return QByteArray("<html><body style='margin:0'>[flood]<div id='area' " FILLS
                      "></div><script>function flood() { for (let i = 0; i < 1000; ++i) "
                      "window.open('") +
           address + "' + i); }\n" + when + "</script></body></html>";
}

// The windows a page's own pages would have to live in: none is ever made.
int pagesOpenedBy(const WebView &view) {
    const auto *page = view.widget()->findChild<QWebEngineView *>()->page();
    return static_cast<int>(page->findChildren<QWebEnginePage *>().size());
}

// A page opens windows as it likes; the desktop gets none of them unless the player
// has just clicked in the view, and then one. The engine makes no page for any of them.
TEST_F(WebEngineViewTest, WindowFloodsReachTheDesktopOnlyOncePerClick) {
    server.serveBytes("/flood/load", floodPage("flood();", "https://www.example.org/load/"),
                      "text/html");
    server.serveBytes("/flood/click",
                      floodPage("document.getElementById('area').onclick = flood;",
                                "https://www.example.org/click/"),
                      "text/html");
    const DesktopOpenerOnPath desktop;
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    factory.start();

    view->Navigate(url("/flood/click"));
    ASSERT_TRUE(showsText(*view, "[flood]"));
    clickAt(*view, QPoint(100, 100));
    EXPECT_EQ(desktop.opened(2, 3000), "https://www.example.org/click/0\n");
    EXPECT_EQ(pagesOpenedBy(*view), 0);

    view->Navigate(url("/flood/load"));
    ASSERT_TRUE(showsText(*view, "[flood]"));
    EXPECT_EQ(desktop.opened(2, 3000), "https://www.example.org/click/0\n")
        << "a window reached the desktop without a click";
    EXPECT_EQ(pagesOpenedBy(*view), 0);
}

// Windows that never go anywhere are closed at once, with a click or without one: none
// is left for its opener to keep and script.
TEST_F(WebEngineViewTest, WindowsThatNeverNavigateAreNotKept) {
    server.serveBytes("/still", clickablePage(0, "<div " FILLS "></div>"), "text/html");
    const DesktopOpenerOnPath desktop;
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    factory.start();
    view->Navigate(url("/still"));
    ASSERT_TRUE(showsText(*view, "[row 0]"));

    evaluate(*view, "window.kept = []; for (let i = 0; i < 250; ++i) for (const address of "
                    "['', 'javascript:1', 'data:text/html,x', 'about:blank']) "
                    "window.kept.push(window.open(address)); "
                    "document.body.onclick = () => window.kept.push(window.open(''));");
    clickAt(*view, QPoint(100, 100));
    const QString open = "window.kept.filter(w => w && !w.closed).length";
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate(*view, "window.kept.length") == 1001; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(*view, open).toInt() == 0; }, 10000))
        << evaluate(*view, open).toInt() << " windows stayed open";
    EXPECT_EQ(pagesOpenedBy(*view), 0);
    EXPECT_EQ(desktop.opened(1, 1500), "");
}

// A page that failed before the minimise, and one asked for while minimised, load
// once the client is restored, and not before.
TEST_F(WebEngineViewTest, PagesDueWhileAsleepLoadOnWaking) {
    window.show();
    factory.start();
    WebView *failed = factory.createView(&window, "WebBrowser1", QRect(0, 0, 200, 100));
    WebView *later = factory.createView(&window, "WebBrowser2", QRect(0, 100, 200, 100));
    server.failWith("/a.php", 503);
    failed->Navigate(url("/a.php"));
    later->Navigate(url("/c.php"));
    ASSERT_TRUE(requested("/a.php", 1));
    ASSERT_TRUE(showsText(*later, "status"));

    factory.setDormant(true);
    server.clearFault("/a.php");
    later->Navigate(url("/b.php"));
    QTest::qWait(500);
    EXPECT_EQ(server.hits("/a.php"), 1);
    EXPECT_EQ(server.hits("/b.php"), 0) << "a page loaded while asleep";

    factory.setDormant(false);
    EXPECT_TRUE(showsText(*failed, "status")) << "the failed page did not load";
    EXPECT_TRUE(requested("/b.php", 1));
    EXPECT_EQ(later->url(), url("/b.php"));
}

// The script dialogs on screen whose title starts with kind ("Javascript Alert - ", ...),
// and their texts in order.
std::vector<QMessageBox *> dialogsShown(const QString &kind) {
    std::vector<QMessageBox *> shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top);
            box && box->isVisible() && box->windowTitle().startsWith(kind))
            shown.push_back(box);
    return shown;
}

QStringList textsOf(const std::vector<QMessageBox *> &boxes) {
    QStringList texts;
    for (const QMessageBox *box : boxes)
        texts << box->text();
    texts.sort();
    return texts;
}

// Runs the event loop without a pause until the condition holds; bounded. Each of a
// page's dialogs waits for a turn of the loop, as in the client.
bool runUntil(const std::function<bool()> &condition, int milliseconds = 30000) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    check.start(20);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

QString titleOf(const WebView &view) {
    return view.widget()->findChild<QWebEngineView *>()->page()->title();
}

// A page of the status page's kind that calls alert() 1000 times as it loads, and once
// for each click of the player's.
const QByteArray AlertFlood =
    "<html><body style='margin:0'>[alerts]<div id='area' " FILLS
    " onclick=\"alert('clicked')\"></div><script>for (let i = 0; i < 1000; ++i) alert('flood ' "
    "+ i); document.title = '[all called]';</script></body></html>";

// Beside it, a page that keeps drawing a counter: it shares the flood's renderer.
const QByteArray Ticker = "<html><body>[ticks <span id='n'>0</span>]<script>window.n = 0; "
                          "setInterval(() => document.getElementById('n').textContent = ++n, "
                          "20);</script></body></html>";

// A page gets a few alerts of its own accord, and then one for each click of the
// player's; none holds the page or the other pages of its renderer, and a page without
// a view shows none.
TEST_F(WebEngineViewTest, APageThatFloodsAlertsGetsAFewAndHoldsNoOtherPage) {
    server.serveBytes("/alerts.php", AlertFlood, "text/html");
    server.serveBytes("/ticker.php", Ticker, "text/html");
    WebView *flood = factory.createView(&window, "WebBrowser1", QRect(0, 0, 300, 200));
    WebView *ticker = factory.createView(&window, "WebBrowser2", QRect(0, 200, 300, 100));
    WebView *hidden = factory.createHiddenView(&window, "WebBrowser4");
    window.resize(300, 300);
    window.show();
    factory.start();
    ticker->Navigate(url("/ticker.php"));
    ASSERT_TRUE(showsText(*ticker, "[ticks"));
    hidden->Navigate(url("/alerts.php"));
    ASSERT_TRUE(requested("/alerts.php", 1));
    flood->Navigate(url("/alerts.php"));

    ASSERT_TRUE(runUntil([&] { return titleOf(*flood) == "[all called]"; }))
        << "the alerts held the page";
    const int ticks = evaluate(*ticker, "n").toInt();
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(*ticker, "n").toInt() > ticks; }))
        << "the page beside the flood stopped";
    QTest::qWait(500); // any further window would be here by now
    EXPECT_EQ(textsOf(dialogsShown("Javascript Alert - http://127.0.0.1:")),
              (QStringList{"flood 0", "flood 1", "flood 2"}));
    vorbix::testing::screenshot("web_engine_alert_flood");

    // The player closes them and clicks the page.
    for (QMessageBox *box : dialogsShown("Javascript Alert - "))
        box->close();
    clickAt(*flood, QPoint(100, 100));
    EXPECT_TRUE(runUntil([] { return !dialogsShown("Javascript Alert - ").empty(); }, 10000));
    EXPECT_EQ(textsOf(dialogsShown("Javascript Alert - ")), QStringList{"clicked"});
}

// Answers a confirm or prompt box when it shows: from inside the box's own loop, where
// the test's code does not run.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<bool()> answer) {
        QObject::connect(&poll_, &QTimer::timeout, [this, answer = std::move(answer)] {
            if (answer())
                ++answered_;
        });
        poll_.start(50);
    }
    int answered() const { return answered_; }

private:
    QTimer poll_;
    int answered_ = 0;
};

// A confirm or a prompt holds every page of the renderer until it is answered: it
// comes only for the player's click, and is answered as dismissed otherwise.
TEST_F(WebEngineViewTest, ConfirmsAndPromptsComeOnlyForThePlayersClick) {
    server.serveBytes(
        "/ask.php",
        "<html><body style='margin:0'>[ask]<div style='position:fixed;top:0;left:0;width:100%;"
        "height:50%' onclick=\"window.name1 = prompt('Your name?', 'guest')\"></div><div "
        "style='position:fixed;top:50%;left:0;width:100%;height:50%' onclick=\"window.sure = "
        "confirm('Sure?'); window.again = confirm('Again?')\"></div><script>window.unaskedConfirm "
        "= confirm('On load?'); window.unaskedPrompt = "
        "prompt('Name on load?', 'x'); document.body.append('[asked]');</script></body></html>",
        "text/html");
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    factory.start();
    view->Navigate(url("/ask.php"));
    ASSERT_TRUE(showsText(*view, "[asked]"));
    EXPECT_EQ(evaluate(*view, "String(window.unaskedConfirm) + ' ' + window.unaskedPrompt"),
              "false null");

    QStringList asked;
    const DialogAnswerer answerer([&asked] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto *prompt = qobject_cast<QInputDialog *>(top)) {
                asked << prompt->windowTitle().section(" - ", 0, 0) + ": " + prompt->labelText() +
                             " [" + prompt->textValue() + "]";
                prompt->setTextValue("vorbix");
                prompt->accept();
                return true;
            }
            if (auto *box = qobject_cast<QMessageBox *>(top);
                box && box->windowTitle().startsWith("Javascript Confirm - ")) {
                asked << "Javascript Confirm: " + box->text();
                box->button(QMessageBox::Ok)->click();
                return true;
            }
        }
        return false;
    });
    clickAt(*view, QPoint(100, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered() == 1; }, 10000));
    clickAt(*view, QPoint(100, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered() == 2; }, 10000))
        << "asked: " << asked.join(", ").toStdString();
    EXPECT_EQ(asked,
              (QStringList{"Javascript Prompt: Your name? [guest]", "Javascript Confirm: Sure?"}));
    // One dialog a click: the second confirm of the same click was dismissed.
    EXPECT_EQ(evaluate(*view, "window.name1 + ' ' + window.sure + ' ' + window.again"),
              "vorbix true false");
    EXPECT_EQ(answerer.answered(), 2);
}

// A page the player has used may ask before it is left; it cannot keep the program from
// loading another page into its view.
TEST_F(WebEngineViewTest, APageThatWantsToStayCannotHoldTheProgramsLoad) {
    server.serveBytes("/stay.php",
                      "<html><body style='margin:0'>[stay]<div " FILLS
                      "></div><script>window.onbeforeunload = e => { e.preventDefault(); "
                      "e.returnValue = 'stay'; };</script></body></html>",
                      "text/html");
    WebView *view = factory.createView(&window, "WebBrowser1", QRect(0, 0, 300, 200));
    window.resize(300, 200);
    window.show();
    factory.start();
    view->Navigate(url("/stay.php"));
    ASSERT_TRUE(showsText(*view, "[stay]"));
    clickAt(*view, QPoint(100, 100));
    QTest::qWait(2000); // past the click's own dialog

    view->Navigate(url("/a.php"));
    EXPECT_TRUE(showsText(*view, "status")) << "the page kept the program's load out";
    EXPECT_TRUE(dialogsShown("Javascript Confirm - ").empty());
}

} // namespace
} // namespace vorbix

int main(int argc, char **argv) {
    vorbix::WebEngineViewFactory::prepareEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
