#pragma once

#include "client/web/system_web_views.h"
#include "client/web/web_engine.h"
#include "common/launcher.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QUrl;

namespace vorbix {

class EngineWebView;

// Web views on the web engine module (client/web/engine_module/). All views share one
// off-the-record profile. Loading the engine takes a good part of a second, so it is
// loaded only on start(): until then views note what they are told to load, and the
// windows (the start-up window first of all) come up without waiting for it. A view
// creates its page when it first has something to load. An address that a page would
// open outside the engine (a new window) goes to the desktop's browser opener, which
// takes only web addresses, and only right after the player's click in that view, one a
// click; other schemes never leave the engine, and no window a page opens is kept.
class WebEngineViewFactory : public SystemWebViews {
public:
    // modulePath: the module without its suffix; by default "vorbix_webengine"
    // beside the program.
    explicit WebEngineViewFactory(QString modulePath = defaultModulePath());
    ~WebEngineViewFactory() override;

    WebView *createView(QWidget *parent, const QString &name, const QRect &geometry) override;
    WebView *createHiddenView(QObject *owner, const QString &name) override;

    void holdViews(QWidget *window) override;
    void releaseViews(QWidget *window) override;
    bool holds(const QWidget *window) const { return held_.contains(window); }

    void setDormant(bool dormant) override;
    bool dormant() const { return dormant_; }

    // Loads the engine; without the module the views stay empty.
    void start() override;
    // The loaded engine; null before start() or when the module did not load.
    WebEngine *engine() const { return engine_.get(); }

    // Sets up the engine's environment and picks how pages are composed; call before
    // the application object exists.
    static void prepareEngine();
    // Call once the application object exists.
    static void applicationCreated();
    static Composition composition();

    static QString defaultModulePath();

    // Asks the site for the page at url as the engine would, without the engine
    // (fetchPagePlainly): how the hidden pages reach the site while the client sleeps.
    bool fetchWithoutEngine(const QUrl &url);

private:
    QString modulePath_;
    DesktopBrowserOpener browser_;
    std::unique_ptr<WebEngine> engine_;
    std::vector<std::unique_ptr<EngineWebView>> views_;
    bool started_ = false;
    bool dormant_ = false;
    QList<const QWidget *> held_;
};

} // namespace vorbix
