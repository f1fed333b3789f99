#include "tests/gui/support/recording_services.h"

#include <QWidget>

namespace vorbix::testing {

RecordingWebView::RecordingWebView(QString viewName, QWidget *widget)
    : name(std::move(viewName))
    , widget_(widget) {}

void RecordingWebView::Navigate(const QUrl &url) {
    navigations.push_back(url);
    if (onNavigate)
        onNavigate(url);
}

WebView *RecordingWebViewFactory::createView(QWidget *parent, const QString &name,
                                             const QRect &geometry) {
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    // A rectangle without width or height, such as a default QRect(), leaves the widget where Qt
    // puts it.
    if (!geometry.isEmpty())
        widget->setGeometry(geometry);
    views_.push_back(std::make_unique<RecordingWebView>(name, widget));
    // The pointer stays valid when views_ grows, since the vector moves only the unique_ptr and
    // not the view.
    return views_.back().get();
}

// The owner is ignored: the view lives as long as the factory and has no widget.
WebView *RecordingWebViewFactory::createHiddenView(QObject *, const QString &name) {
    views_.push_back(std::make_unique<RecordingWebView>(name, nullptr));
    return views_.back().get();
}

RecordingWebView *RecordingWebViewFactory::view(const QString &name) const {
    auto all = views(name);
    return all.empty() ? nullptr : all.front();
}

std::vector<RecordingWebView *> RecordingWebViewFactory::views(const QString &name) const {
    std::vector<RecordingWebView *> found;
    for (const auto &view : views_)
        if (view->name == name)
            found.push_back(view.get());
    return found;
}

SiteConfig RecordingServices::testSite() {
    SiteConfig site;
    site.siteBase = QStringLiteral("http://www.site.test");
    site.siteBaseBare = QStringLiteral("http://site.test");
    site.forumBase = QStringLiteral("http://forum.site.test");
    site.authorPageUrl = QStringLiteral("http://author.site.test/");
    site.csHostA = QStringLiteral("csa.site.test");
    site.csHostB = QStringLiteral("csb.site.test");
    site.codHost = QStringLiteral("cod.site.test");
    site.cod2Host = QStringLiteral("cod2.site.test");
    site.avpHost = QStringLiteral("avp.site.test");
    site.unrealHost = QStringLiteral("ut.site.test");
    return site;
}

ClientServices RecordingServices::services(const SiteConfig &site) {
    return ClientServices{site, launcher, browser, cues, beeper, webViews, gameRecords};
}

} // namespace vorbix::testing
