/*
 * Shows a web view above a raised button panel in a window of its own. The constructor loads no
 * page: showNewsPage does, called from outside or by the Home button. The other page button goes
 * to the site's base address in the same view, and OK closes the window. Both addresses are built
 * from the client's site data at the time of the call, so a later change of siteBase takes effect
 * on the next click.
 */
#include "client/windows/news_window.h"

#include "client/client_app.h"
#include "client/web/web_view.h"
#include "ui/window_placement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vorbix {

namespace {

constexpr int PanelHeight = 27;
// The panel wears the classic desktop colour.
const QColor DesktopColour(0x3a, 0x6e, 0xa5);

QPushButton *addButton(QFrame *panel, const QString &name, const QString &caption, int width) {
    auto *button = new QPushButton(caption, panel);
    button->setObjectName(name);
    button->setFixedWidth(width);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm15::TForm15(Client &client, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , client_(client) {
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QStringLiteral("Tarnhold - Novinky / News"));
    resize(512, 309);
    placeWindow(*this, {119, 176});
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    WebBrowser1 = client.services().webViews.createView(this, QStringLiteral("WebBrowser1"), {});
    // The stretch of 1 gives the view all height beyond the panel's fixed 27 pixels.
    layout->addWidget(WebBrowser1->widget(), 1);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QPalette desktop = panel->palette();
    desktop.setColor(QPalette::Window, DesktopColour);
    panel->setPalette(desktop);
    // A child widget paints its palette's Window colour only with this on.
    panel->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    QPushButton *visit =
        addButton(panel, QStringLiteral("Button1"), QStringLiteral("Visit Tarnhold"), 104);
    QPushButton *home = addButton(panel, QStringLiteral("Button2"), QStringLiteral("Home"), 48);
    QPushButton *ok = addButton(panel, QStringLiteral("Button3"), QStringLiteral("OK"), 35);
    row->addWidget(visit);
    row->addWidget(home);
    // Takes up the spare width, which keeps OK at the right edge.
    row->addStretch();
    row->addWidget(ok);
    layout->addWidget(panel);

    connect(visit, &QPushButton::clicked, this,
            [this] { WebBrowser1->Navigate(QUrl(client_.site().siteBase)); });
    connect(home, &QPushButton::clicked, this, &TForm15::showNewsPage);
    // close only hides the window, as delete-on-close is not set here; the page view stays with
    // it.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

// The path brings its own leading slash, so siteBase is expected to end without one.
void TForm15::showNewsPage() {
    WebBrowser1->Navigate(
        QUrl(client_.site().siteBase + QStringLiteral("/serverstatus/th_news.php")));
}

} // namespace vorbix
