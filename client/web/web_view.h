#pragma once

#include <QRect>
#include <QString>
#include <QUrl>

class QObject;
class QWidget;

namespace vorbix {

// An embedded web view: the program only tells it which page to load, or to load
// its page again. Nothing is ever read back from a page.
class WebView {
public:
    virtual ~WebView() = default;
    virtual void Navigate(const QUrl &url) = 0;
    virtual void Refresh() = 0;
    virtual QUrl url() const = 0;
    // The widget that shows the page; null for a view that is never seen.
    virtual QWidget *widget() const = 0;
};

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    // A view shown in a window, placed at geometry (empty: the caller lays it out).
    virtual WebView *createView(QWidget *parent, const QString &name, const QRect &geometry) = 0;
    // A view that is never seen: it loads and runs its page without a widget.
    virtual WebView *createHiddenView(QObject *owner, const QString &name) = 0;

    // Until release, the shown views of window load their pages without showing
    // them: the window comes on screen only after that (the main window during the
    // start-up), and a web widget added to a window makes the platform re-create it.
    virtual void holdViews(QWidget *window) { Q_UNUSED(window); }
    virtual void releaseViews(QWidget *window) { Q_UNUSED(window); }

    // While the client is minimised its shown pages may sleep, giving back what memory
    // they can without losing what the player left in them; waking shows them as they
    // were left. Pages that are never seen go on.
    virtual void setDormant(bool dormant) { Q_UNUSED(dormant); }
};

} // namespace vorbix
