#include "client/web_engine_view.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

namespace vorbix {

// One view. Its page comes into being on the first load once the engine has
// started; a shown view puts it into a QWebEngineView unless its window holds
// its views back for now.
class EngineWebView : public WebView {
public:
    EngineWebView(WebEngineViewFactory &factory, QWidget *container, QObject *owner,
                  const QString &name)
        : factory_(factory)
        , container_(container)
        , owner_(owner)
        , name_(name) {}

    void Navigate(const QUrl &url) override {
        url_ = url;
        if (factory_.started())
            load();
    }

    void Refresh() override {
        if (QWebEnginePage *page = page_)
            page->triggerAction(QWebEnginePage::Reload);
    }

    QUrl url() const override { return url_; }
    QWidget *widget() const override { return container_; }

    // The page that the view was told to load before the engine started.
    void loadWaiting() {
        if (!url_.isEmpty())
            load();
    }

    // Shows the page, unless the view's window holds it back.
    void showPage() {
        if (!page_ || !container_ || view_ || factory_.holds(container_->window()))
            return;
        view_ = new QWebEngineView(container_);
        view_->setPage(page_);
        container_->layout()->addWidget(view_);
    }

private:
    void load() {
        if (QWebEnginePage *target = page())
            target->load(url_);
    }

    QWebEnginePage *page() {
        if (!page_ && (container_ || owner_)) {
            QObject *parent = container_ ? static_cast<QObject *>(container_) : owner_.data();
            page_ = new QWebEnginePage(factory_.profile(), parent);
            page_->setObjectName(name_);
            showPage();
        }
        return page_;
    }

    WebEngineViewFactory &factory_;
    QPointer<QWidget> container_;
    QPointer<QObject> owner_;
    QString name_;
    QPointer<QWebEnginePage> page_;
    QPointer<QWebEngineView> view_;
    QUrl url_;
};

WebEngineViewFactory::WebEngineViewFactory() = default;

// Views go first: their pages must not outlive the profile.
WebEngineViewFactory::~WebEngineViewFactory() {
    views_.clear();
}

void WebEngineViewFactory::prepareEngine() {
    // Chromium refuses to run as root with its sandbox; only then is it switched off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Same-site pages share one renderer process: the engine stays small.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--process-per-site");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile *WebEngineViewFactory::profile() {
    // Off the record: nothing of the pages is written to disk.
    if (!profile_)
        profile_ = std::make_unique<QWebEngineProfile>();
    return profile_.get();
}

void WebEngineViewFactory::start() {
    if (started_)
        return;
    started_ = true;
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

WebView *WebEngineViewFactory::createView(QWidget *parent, const QString &name,
                                          const QRect &geometry) {
    auto *container = new QWidget(parent);
    container->setObjectName(name);
    if (!geometry.isEmpty())
        container->setGeometry(geometry);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    views_.push_back(std::make_unique<EngineWebView>(*this, container, nullptr, name));
    return views_.back().get();
}

WebView *WebEngineViewFactory::createHiddenView(QObject *owner, const QString &name) {
    views_.push_back(std::make_unique<EngineWebView>(*this, nullptr, owner, name));
    return views_.back().get();
}

} // namespace vorbix
