/*
 * Builds a black modal dialog without a layout: its texts are labels placed at pixel positions.
 * The links come from a constant table that pairs a row and a text with a plain function, and
 * addLinks() turns each entry into a clickable label. A click on a link plays the cue and then
 * calls its function with the client; OK plays the cue and then accepts the dialog.
 */
#include "client/windows/about_window.h"

#include "client/client_app.h"
#include "client/windows/community_links.h"
#include "common/version.h"
#include "ui/picture.h"
#include "ui/window_placement.h"

#include <QLabel>
#include <QPushButton>

namespace vorbix {

namespace {

constexpr int LinkLeft = 80;

// One row of the link table: top is the y position in the window and text is read as UTF-8.
struct Link {
    int top;
    const char *text;
    void (*action)(Client &);
};

void openHome(Client &client) {
    openInBrowser(client, client.site().siteBase, QStringLiteral("/"));
}
void openForumHome(Client &client) {
    openInBrowser(client, client.site().forumBase, QStringLiteral("/"));
}
void openAuthorPage(Client &client) {
    openInBrowser(client, client.site().authorPageUrl);
}

constexpr Link Links[] = {
    {280, "Tarnhold", openHome},
    {304, "Tarnhold FORUM", openForumHome},
    {328, "Vorbix on Tarnhold", showBugReport},
    {352, "Speedtest of net", openSpeedTest},
    {376, "Bug Report ", showBugReport},
    {400, "Author's web", openAuthorPage},
};

// Braces fill the fields in order: {10} is plain 10 point text, {11, false, true} is underlined
// but not bold.
struct TextLook {
    int points;
    bool bold = false;
    bool underline = false;
};

// White plain text at a fixed place.
void placeWhiteText(QLabel *label, QPoint at, TextLook look) {
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(look.points);
    font.setBold(look.bold);
    font.setUnderline(look.underline);
    label->setFont(font);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    label->move(at);
    // No layout sizes the label, so it is fitted to its text once the font is set.
    label->adjustSize();
}

void addWhiteText(QWidget *parent, const QString &text, QPoint at, TextLook look) {
    placeWhiteText(new QLabel(text, parent), at, look);
}

} // namespace

TForm7::TForm7(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("About VO Raze Ziroda"));
    setModal(true);
    resize(310, 463);
    placeWindow(*this, {535, 173});
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    new Picture(this, QStringLiteral("Image1"), QRect(64, 8, 137, 121),
                QStringLiteral(":/pictures/windows/logo.svg"));
    addWhiteText(this, QStringLiteral("Tarnhold Game Client"), {64, 140}, {12, true});
    addWhiteText(this, QStringLiteral("Vorbix ") + QString::fromLatin1(ClientVersion), {64, 166},
                 {10});
    addWhiteText(this, AuthorCredit, {64, 190}, {10});
    auto *about = new QLabel(
        QStringLiteral("Servers, news and updates of the Tarnhold community, one click away."),
        this);
    placeWhiteText(about, {16, 226}, {8});
    // The label was sized before wrapping was on. A fixed width of 310 - 32 = 278 leaves 16 pixels
    // on both sides, and adjusting again makes room for the wrapped lines.
    about->setWordWrap(true);
    about->setFixedWidth(width() - 32);
    about->adjustSize();
    addLinks();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(112, 438, 75, 17);
    // Keeps the dialog from making OK its default button, which Enter would press.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        client_.PlaySoundCueAndWait(QStringLiteral("press.wav"));
        accept();
    });
}

void TForm7::addLinks() {
    addWhiteText(this, QStringLiteral("Links: "), {16, 280}, {11, true});
    // Object names follow the table's order, Link1 to Link6.
    int number = 1;
    for (const Link &link : Links) {
        auto *label = new ClickLabel(this, QStringLiteral("Link%1").arg(number++),
                                     QString::fromUtf8(link.text));
        placeWhiteText(label, {LinkLeft, link.top}, {11, false, true});
        label->setCursor(Qt::PointingHandCursor);
        // The handler keeps its own copy of the function pointer, independent of the loop
        // variable.
        connect(label, &ClickLabel::clicked, this, [this, action = link.action] {
            client_.PlaySoundCueAndWait(QStringLiteral("press.wav"));
            action(client_);
        });
    }
}

} // namespace vorbix
