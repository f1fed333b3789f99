/*
 * Builds a modal dialog with a web view above a thin black strip, whose OK button ends it through
 * accept(). The constructor starts it translucent; setTranslucent() switches that later.
 */
#include "client/windows/speed_test_window.h"

#include "client/client_app.h"
#include "client/web/web_view.h"
#include "ui/window_placement.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vorbix {

namespace {

// setWindowOpacity() takes 0.0 to 1.0, so 230 of 255 becomes about 0.902.
constexpr qreal Opacity = 230 / 255.0;
constexpr int StripHeight = 18;

} // namespace

TForm9::TForm9(Client &client, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Speedtest of net"));
    setModal(true);
    resize(596, 378);
    placeWindow(*this, {0, 0});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    WebBrowser1 = client.services().webViews.createView(this, QStringLiteral("WebBrowser1"), {});
    // Stretch 1 gives the view the height the fixed strip leaves: 378 - 18 = 360 at the initial
    // size.
    layout->addWidget(WebBrowser1->widget(), 1);

    auto *strip = new QWidget(this);
    strip->setFixedHeight(StripHeight);
    QPalette black = strip->palette();
    black.setColor(QPalette::Window, Qt::black);
    strip->setPalette(black);
    // Without this a plain child widget leaves its background unpainted and the black would not
    // show.
    strip->setAutoFillBackground(true);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), strip);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setFixedSize(75, StripHeight);
    // Buttons in a QDialog are auto-default, so Enter could otherwise press OK.
    ok->setAutoDefault(false);
    stripLayout->addWidget(ok);
    layout->addWidget(strip);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Translucent until the settings load says otherwise.
    setTranslucent(true);
}

void TForm9::setTranslucent(bool on) {
    setWindowOpacity(on ? Opacity : 1.0);
}

} // namespace vorbix
