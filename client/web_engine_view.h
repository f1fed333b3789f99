#pragma once

#include "client/web_view.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

class QWebEngineProfile;

namespace vorbix {

class EngineWebView;

// Web views on Qt WebEngine. All views share one off-the-record profile. The
// engine takes a good part of a second to start, so it starts only on start():
// until then views note what they are told to load, and the windows (the start-up
// window first of all) come up without waiting for it. A view creates its page
// when it first has something to load.
class WebEngineViewFactory : public WebViewFactory {
public:
    WebEngineViewFactory();
    ~WebEngineViewFactory() override;

    WebView *createView(QWidget *parent, const QString &name, const QRect &geometry) override;
    WebView *createHiddenView(QObject *owner, const QString &name) override;

    void holdViews(QWidget *window) override;
    void releaseViews(QWidget *window) override;
    bool holds(const QWidget *window) const { return held_.contains(window); }

    // Starts the engine and the loads that waited for it; later calls do nothing.
    void start();
    bool started() const { return started_; }

    // Sets up the engine's environment; call before the application object exists.
    static void prepareEngine();

    // The one profile that every page shares.
    QWebEngineProfile *profile();

private:
    std::unique_ptr<QWebEngineProfile> profile_;
    std::vector<std::unique_ptr<EngineWebView>> views_;
    bool started_ = false;
    QList<const QWidget *> held_;
};

} // namespace vorbix
