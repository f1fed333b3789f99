// The web engine module: Qt WebEngine behind the interfaces of client/web_engine.h.
// Vorbix loads it at run time, so that its start does not wait for the engine's
// libraries.
#include "client/web/web_engine.h"

#include <QLayout>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace vorbix {

namespace {

class QtEnginePage : public EnginePage {
public:
    QtEnginePage(QWebEngineProfile &profile, const QString &name)
        : page_(&profile) {
        page_.setObjectName(name);
        QObject::connect(&page_, &QWebEnginePage::loadFinished,
                         [this](bool ok) { loadedOk_ = ok; });
        // Minimising a window shows its views once more on the way, which wakes
        // their pages: a sleeping page goes back to sleep.
        QObject::connect(&page_, &QWebEnginePage::visibleChanged, &page_, [this](bool visible) {
            if (dormant_ && visible)
                QMetaObject::invokeMethod(
                    &page_, [this] { sleep(); }, Qt::QueuedConnection);
        });
    }

    // The view goes first: it must not show a page that is gone.
    ~QtEnginePage() override { delete view_.data(); }

    void load(const QUrl &url) override {
        wanted_ = url;
        if (dormant_) {
            loadOnWake_ = true;
            return;
        }
        page_.load(url);
    }

    void reload() override {
        // A dormant page is loaded again on waking anyway.
        if (!dormant_)
            page_.triggerAction(QWebEnginePage::Reload);
    }

    void showIn(QWidget *container) override {
        if (view_ || !container)
            return;
        view_ = new QWebEngineView(container);
        view_->setPage(&page_);
        container->layout()->addWidget(view_);
    }

    void setDormant(bool dormant) override {
        if (dormant == dormant_)
            return;
        dormant_ = dormant;
        if (dormant)
            sleep();
        else
            wake();
    }

private:
    // Only a page that is not visible may be discarded.
    void sleep() {
        if (!dormant_ || wanted_.isEmpty() ||
            page_.lifecycleState() == QWebEnginePage::LifecycleState::Discarded)
            return;
        page_.setVisible(false);
        page_.setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    }

    // The page it showed (links followed inside it included) is loaded again from
    // the site: becoming active alone would show the copy in the cache. A page that
    // had not loaded (it failed, or was still loading when it was discarded) or that
    // was given another address meanwhile loads that address.
    void wake() {
        page_.setLifecycleState(QWebEnginePage::LifecycleState::Active);
        page_.setVisible(view_ && view_->isVisible());
        if (wanted_.isEmpty())
            return;
        if (loadOnWake_ || !loadedOk_)
            page_.load(wanted_);
        else
            page_.triggerAction(QWebEnginePage::Reload);
        loadOnWake_ = false;
    }

    QWebEnginePage page_;
    QPointer<QWebEngineView> view_;
    QUrl wanted_;
    bool dormant_ = false;
    bool loadOnWake_ = false;
    bool loadedOk_ = false;
};

class QtWebEngine : public WebEngine {
public:
    std::unique_ptr<EnginePage> createPage(const QString &name) override {
        return std::make_unique<QtEnginePage>(profile_, name);
    }
    QByteArray userAgent() const override { return profile_.httpUserAgent().toUtf8(); }

private:
    // Off the record: nothing of the pages is written to disk.
    QWebEngineProfile profile_;
};

} // namespace

class QtWebEnginePlugin : public QObject, public WebEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VorbixWebEnginePlugin_iid)
    Q_INTERFACES(vorbix::WebEnginePlugin)

public:
    std::unique_ptr<WebEngine> createEngine(Composition composition) override {
        // Before the first view: the views draw the pages through Qt Quick.
        if (composition == Composition::Software &&
            QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return std::make_unique<QtWebEngine>();
    }
};

} // namespace vorbix

#include "qt_web_engine.moc"
