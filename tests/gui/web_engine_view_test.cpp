// The real web views on the web engine module against a loopback site: pages are
// fetched, reloaded, loaded without a widget, same-site pages share one renderer, and
// shown pages sleep while the client is minimised while the hidden ones go on.
#include "client/web/web_engine_view.h"
#include "tests/support/process_tree.h"
#include "tests/support/test_http_server.h"

#include <QApplication>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <gtest/gtest.h>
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
    QString text;
    bool answered = false;
    engineView->page()->toPlainText([&](const QString &plain) {
        text = plain;
        answered = true;
    });
    return QTest::qWaitFor([&] { return answered; }, 5000) ? text : QString();
}

bool showsText(const WebView &view, const QString &text) {
    return QTest::qWaitFor([&] { return shownText(view).contains(text); }, 20000);
}

// Minimised: the shown page sleeps and asks nothing of the site, the page that is
// never seen is still asked for at every refresh, and no renderer is left. The
// restore brings the shown page back, loaded anew; the hidden one is not loaded
// again until its next refresh.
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
    EXPECT_TRUE(requested("/a.php", 2)) << "the restore did not load the page again";
    EXPECT_TRUE(showsText(*shown, "status"));
    EXPECT_EQ(server.hits("/b.php"), 3) << "the restore loaded the hidden page";
    hidden->Refresh();
    EXPECT_TRUE(requested("/b.php", 4));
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

} // namespace
} // namespace vorbix

int main(int argc, char **argv) {
    vorbix::WebEngineViewFactory::prepareEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
