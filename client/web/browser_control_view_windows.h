#pragma once

#include "client/web/system_web_views.h"
#include "common/launcher.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QUrl;
struct IWebBrowser2;

namespace vorbix {

class BrowserControlView;
class ViewInputWatch;

// Web views on the system's browser control (Shell.Explorer, IWebBrowser2), each hosted
// in a native window of its own as a Windows program embeds it; COM runs apartment-
// threaded on the GUI thread. A view makes its control when it first has something to
// load after start(). Pages stay on the web: a navigation to anything but an http or
// https address (or about:blank and javascript:, which stay in the page) is cancelled,
// no window a page opens is ever made, and the address of one goes to the desktop's
// browser opener (web addresses with a host only) when it follows the player's click or
// key in that view within 1.5 s, one a click. Files the control would offer to download
// are refused, and it shows no context menu.
//
// The control keeps its page as the player left it while the client is minimised, but
// it cannot sleep: a shown page goes on running and keeps its memory. The hidden pages
// give their controls up meanwhile and are fetched plainly (fetchPagePlainly) with the
// control's User-Agent; their next load after that is a control's again. A window that
// holds its views needs nothing here: the control loads into the native window before
// the window is shown, which re-creates nothing on Windows.
class BrowserControlViewFactory : public SystemWebViews {
public:
    BrowserControlViewFactory();
    ~BrowserControlViewFactory() override;

    WebView *createView(QWidget *parent, const QString &name, const QRect &geometry) override;
    WebView *createHiddenView(QObject *owner, const QString &name) override;

    void setDormant(bool dormant) override;
    bool dormant() const { return dormant_; }

    // Initialises OLE on this (the GUI) thread, loads the control's library and starts
    // the loads that waited.
    void start() override;
    // True once the control can be made.
    bool started() const { return controlReady_; }

    // The User-Agent that the control sends.
    static QByteArray userAgent();
    // The page at url asked for as the control would, without one.
    bool fetchWithoutControl(const QUrl &url);

    // The control of a view of this factory; null before its first load and while it
    // has none.
    static IWebBrowser2 *controlOf(const WebView &view);

    // Where the address of a window a page opens goes, after the player's click.
    BrowserOpener &browser() { return browser_; }

private:
    DesktopBrowserOpener browser_;
    std::vector<std::unique_ptr<BrowserControlView>> views_;
    std::unique_ptr<ViewInputWatch> input_;
    bool started_ = false;
    bool oleInitialised_ = false;
    bool controlReady_ = false;
    bool dormant_ = false;
};

} // namespace vorbix
