/*
 * Stacks three parts in a modal window of fixed size: a top panel with a picture and two lines of
 * text, a web view, and a bottom panel with OK. The constructor builds them from top to bottom and
 * last tells the view which page to load. OK plays the cue and accepts the dialog, while a click
 * on the bottom panel itself rejects it.
 */
#include "client/windows/bug_report_window.h"

#include "client/client_app.h"
#include "client/web/web_view.h"
#include "ui/message_window.h"
#include "ui/picture.h"
#include "ui/window_placement.h"

#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vorbix {

namespace {

// A child widget does not paint its own background unless auto-fill is on. Labels placed on the
// widget inherit the white text colour.
void paintBlack(QWidget *widget) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

constexpr int WindowWidth = 426;
constexpr int LinePixelSize = 13;

// White bold lines, set smaller where our font is wider than the layout's.
void addLine(QWidget *panel, const QString &name, const QString &text, QPoint at) {
    auto *line = new QLabel(text, panel);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    // The room is reckoned from the window's width, as the panel has not been laid out yet: a line
    // at x = 34 gets 426 - 34 - 4 = 388 pixels.
    line->setFont(fittingBoldFont(panel->font(), LinePixelSize, text, WindowWidth - at.x() - 4));
    line->move(at);
    line->adjustSize();
}

} // namespace

TForm8::TForm8(Client &client, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , client_(client) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Vorbix BUG REPORT"));
    setModal(true);
    setFixedSize(WindowWidth, 312);
    placeWindow(*this, {453, 173});
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    paintBlack(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(addTopPanel());
    // The empty geometry leaves placing to the layout. With no margins or spacing, the page gets
    // the height that the fixed panels leave: 312 - 65 - 32 = 215 pixels.
    WebBrowser1 = client.services().webViews.createView(this, QStringLiteral("WebBrowser1"), {});
    layout->addWidget(WebBrowser1->widget(), 1);
    layout->addWidget(addBottomPanel());

    WebBrowser1->Navigate(
        QUrl(client.site().siteBaseBare + QStringLiteral("/serverstatus/bug.php")));
}

QWidget *TForm8::addTopPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(65);
    paintBlack(panel);
    new Picture(panel, QStringLiteral("Image1"), QRect(5, 24, 33, 33),
                QStringLiteral(":/pictures/windows/bug.svg"));
    addLine(panel, QStringLiteral("Label1"),
            QStringLiteral("If you find bug, type there (don't forget write verison of Vorbix)."),
            {8, 8});
    addLine(panel, QStringLiteral("Label2"),
            QStringLiteral("Našel jsi bug? napiš zde vývojáři, nezapomeň na verzi Vorbix."),
            {34, 32});
    return panel;
}

// A click on the panel beside the button closes the window without the cue.
QWidget *TForm8::addBottomPanel() {
    // A label without text serves as the panel because it reports clicks; the button on it handles
    // its own.
    auto *panel = new ClickLabel(this, QStringLiteral("Panel2"), QString());
    panel->setFixedHeight(32);
    paintBlack(panel);
    connect(panel, &ClickLabel::clicked, this, &QDialog::reject);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(376, 6, 43, 22);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        client_.PlaySoundCueAndWait(QStringLiteral("press.wav"));
        accept();
    });
    return panel;
}

} // namespace vorbix
