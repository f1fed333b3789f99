#include "client/web_engine_view.h"

#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace vorbix {

// One view. Its page (and, for a shown view, the QWebEngineView) comes into being
// on the first load once the engine has started.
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

private:
    void load() {
        if (QWebEnginePage *target = page())
            target->load(url_);
    }

    QWebEnginePage *page() {
        if (page_)
            return page_;
        if (container_) {
            auto *view = new QWebEngineView(container_);
            page_ = new QWebEnginePage(factory_.profile(), view);
            view->setPage(page_);
            container_->layout()->addWidget(view);
        } else if (owner_) {
            page_ = new QWebEnginePage(factory_.profile(), owner_);
        }
        if (page_)
            page_->setObjectName(name_);
        return page_;
    }

    WebEngineViewFactory &factory_;
    QPointer<QWidget> container_;
    QPointer<QObject> owner_;
    QString name_;
    QPointer<QWebEnginePage> page_;
    QUrl url_;
};

WebEngineViewFactory::WebEngineViewFactory() = default;

// Views go first: their pages must not outlive the profile.
WebEngineViewFactory::~WebEngineViewFactory() {
    views_.clear();
}

QByteArray WebEngineViewFactory::chromiumFlags() {
    return QByteArrayLiteral("--process-per-site");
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

WebView *WebEngineViewFactory::createView(QWidget *parent, const QString &name,
                                          const QRect &geometry) {
    auto *container = new QWidget(parent);
    container->setObjectName(name);
    if (!geometry.isEmpty())
        container->setGeometry(geometry);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // The web view composes GPU-drawn content into its window. Qt makes a window
    // fit for that when it is created; a web view added to a window that exists
    // already makes Qt re-create it, which brings it on screen before its time and
    // gives it a new identity. This hidden marker makes the window fit from the start.
    (new QOpenGLWidget(container))->hide();
    views_.push_back(std::make_unique<EngineWebView>(*this, container, nullptr, name));
    return views_.back().get();
}

WebView *WebEngineViewFactory::createHiddenView(QObject *owner, const QString &name) {
    views_.push_back(std::make_unique<EngineWebView>(*this, nullptr, owner, name));
    return views_.back().get();
}

} // namespace vorbix
