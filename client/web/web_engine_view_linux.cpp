#include "client/web/display_probe.h"
#include "client/web/plain_page_fetch.h"
#include "client/web/root_user.h"
#include "client/web/web_engine_view.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace vorbix {

namespace {

Composition chosenComposition = Composition::OpenGL;
bool glIntegrationSetHere = false;

// VORBIX_WEB_COMPOSITION=software|opengl overrides what the display suggests.
Composition pickComposition() {
    const QByteArray wanted = qgetenv("VORBIX_WEB_COMPOSITION");
    if (wanted == "software")
        return Composition::Software;
    if (wanted == "opengl")
        return Composition::OpenGL;
    return displayHasOnlySoftwareOpenGL() ? Composition::Software : Composition::OpenGL;
}

void appendChromiumFlags(const QByteArray &more) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + more);
}

} // namespace

// One view. Its page comes into being on the first load once the engine is there;
// a shown view puts it on screen unless its window holds its views back for now.
class EngineWebView : public WebView {
public:
    EngineWebView(WebEngineViewFactory &factory, QWidget *container, const QString &name)
        : factory_(factory)
        , container_(container)
        , shown_(container != nullptr)
        , name_(name) {}

    void Navigate(const QUrl &url) override {
        url_ = url;
        loadWaiting();
    }

    void Refresh() override {
        if (sleepsWithoutPage())
            factory_.fetchWithoutEngine(url_);
        else if (page_)
            page_->reload();
        else if (pageDropped_)
            loadWaiting();
    }

    QUrl url() const override { return url_; }
    QWidget *widget() const override { return container_; }

    // Loads the page asked for, once the engine is there.
    void loadWaiting() {
        if (url_.isEmpty())
            return;
        if (sleepsWithoutPage())
            factory_.fetchWithoutEngine(url_);
        else if (EnginePage *target = page())
            target->load(url_);
    }

    // Shows the page, unless the view's window holds it back.
    void showPage() {
        if (page_ && container_ && !factory_.holds(container_->window()))
            page_->showIn(container_);
    }

    // A shown page sleeps and wakes to show its page as it was left. A page that is
    // never seen has nothing to show on waking: it gives up its page, and with it
    // the last use of the renderer, and is fetched plainly until the client wakes;
    // its next load after that is made by the engine again.
    void setDormant(bool dormant) {
        if (shown_) {
            if (page_)
                page_->setDormant(dormant);
        } else if (dormant && page_) {
            page_.reset();
            pageDropped_ = true;
        }
    }

private:
    bool sleepsWithoutPage() const { return !shown_ && factory_.dormant() && factory_.engine(); }

    EnginePage *page() {
        WebEngine *engine = factory_.engine();
        if (!page_ && engine && (container_ || !shown_)) {
            page_ = engine->createPage(name_);
            setDormant(factory_.dormant());
            showPage();
        }
        return page_.get();
    }

    WebEngineViewFactory &factory_;
    QPointer<QWidget> container_;
    bool shown_;
    QString name_;
    std::unique_ptr<EnginePage> page_;
    bool pageDropped_ = false;
    QUrl url_;
};

WebEngineViewFactory::WebEngineViewFactory(QString modulePath)
    : modulePath_(std::move(modulePath)) {}

// Pages go before the engine: they must not outlive its profile.
WebEngineViewFactory::~WebEngineViewFactory() {
    views_.clear();
    engine_.reset();
}

QString WebEngineViewFactory::defaultModulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vorbix_webengine");
}

void WebEngineViewFactory::prepareEngine() {
    // Chromium refuses to run as root with its sandbox; only then is it switched off.
    if (runsAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Same-site pages share one renderer process, and renderers come from the one
    // zygote process: the engine stays small. (The second zygote only starts helper
    // processes without a sandbox faster, which the client's pages do not need.)
    appendChromiumFlags("--process-per-site --no-unsandboxed-zygote");
    chosenComposition = pickComposition();
    if (chosenComposition == Composition::Software) {
        // The CPU composes the pages, and no OpenGL (a software rasteriser with its
        // compiler, tens of megabytes) is loaded at all. Only the X platform reads
        // this, while the application object is made: applicationCreated() takes it
        // back, so that programs the client starts do not inherit it.
        appendChromiumFlags("--disable-gpu");
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
            qputenv("QT_XCB_GL_INTEGRATION", "none");
            glIntegrationSetHere = true;
        }
    }
    // The engine wants the shared context even when it is never made current.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void WebEngineViewFactory::applicationCreated() {
    closeDisplayProbe();
    if (glIntegrationSetHere)
        qunsetenv("QT_XCB_GL_INTEGRATION");
}

std::unique_ptr<SystemWebViews> SystemWebViews::create() {
    return std::make_unique<WebEngineViewFactory>();
}

void SystemWebViews::prepare() {
    WebEngineViewFactory::prepareEngine();
}

void SystemWebViews::applicationCreated() {
    WebEngineViewFactory::applicationCreated();
}

Composition WebEngineViewFactory::composition() {
    return chosenComposition;
}

void WebEngineViewFactory::start() {
    if (started_)
        return;
    started_ = true;
    QPluginLoader loader(modulePath_);
    auto *plugin = qobject_cast<WebEnginePlugin *>(loader.instance());
    if (!plugin) {
        std::fprintf(stderr, "Vorbix: no web engine, the pages stay empty: %s\n",
                     qPrintable(loader.errorString()));
        return;
    }
    engine_ =
        plugin->createEngine(chosenComposition, [this](const QUrl &url) { browser_.open(url); });
    for (const auto &view : views_)
        view->loadWaiting();
}

void WebEngineViewFactory::holdViews(QWidget *window) {
    held_.append(window);
}

void WebEngineViewFactory::releaseViews(QWidget *window) {
    held_.removeAll(window);
    for (const auto &view : views_)
        view->showPage();
}

void WebEngineViewFactory::setDormant(bool dormant) {
    if (dormant == dormant_)
        return;
    dormant_ = dormant;
    for (const auto &view : views_)
        view->setDormant(dormant);
}

bool WebEngineViewFactory::fetchWithoutEngine(const QUrl &url) {
    return fetchPagePlainly(url, engine_->userAgent());
}

WebView *WebEngineViewFactory::createView(QWidget *parent, const QString &name,
                                          const QRect &geometry) {
    auto *container = new QWidget(parent);
    container->setObjectName(name);
    if (!geometry.isEmpty())
        container->setGeometry(geometry);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    views_.push_back(std::make_unique<EngineWebView>(*this, container, name));
    return views_.back().get();
}

// The page lives as long as the client, like the window that asked for it.
WebView *WebEngineViewFactory::createHiddenView(QObject *owner, const QString &name) {
    Q_UNUSED(owner);
    views_.push_back(std::make_unique<EngineWebView>(*this, nullptr, name));
    return views_.back().get();
}

} // namespace vorbix
