/*
 * Builds a fixed-size message window from a Layout and decides how it may be left. The constructor
 * fixes the size first, then adds picture, lines and buttons at computed positions, with no layout
 * manager. The picture comes before the lines because it sets hasPicture_, which textWidth reads.
 * Afterwards closeBox_ governs both the window manager's close and Escape. The two free functions
 * for picture labels and fitted fonts also serve other windows.
 */
#include "ui/message_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

namespace vorbix {

namespace {

constexpr int SmallestLinePixelSize = 8;
constexpr int LineGap = 3;
constexpr int ButtonGap = 6;

Qt::WindowFlags toolWindowFlags(bool closeBox) {
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    return flags;
}

QPixmap renderPicture(const QString &resource, QSize size, qreal pixelRatio) {
    // The pixmap is sized in device pixels but painted in logical ones: 48 x 48 at a ratio of 1.5
    // gives 72 x 72 pixels, still drawn as 48 x 48.
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap holds undefined pixels, which would show through the picture's transparent
    // parts.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (resource.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        QSvgRenderer(resource).render(&painter, area);
    else
        painter.drawPixmap(area, QPixmap(resource), QRectF());
    return pixmap;
}

} // namespace

QLabel *addPictureLabel(QWidget *parent, const QString &name, const QRect &geometry,
                        const QString &resource) {
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(geometry);
    // Rendered once, at the size given here; a later resize of the label does not redraw it.
    picture->setPixmap(renderPicture(resource, geometry.size(), parent->devicePixelRatioF()));
    return picture;
}

// Tries one pixel less at a time and keeps the first size that fits, so 12 may become 11, 10, 9 or
// 8. Text too wide even at 8 stays at 8. A pixelSize below 8 skips the loop and leaves the base
// font's size.
QFont fittingBoldFont(const QFont &base, int pixelSize, const QString &text, int room) {
    QFont font = base;
    font.setBold(true);
    for (int size = pixelSize; size >= SmallestLinePixelSize; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    return font;
}

MessageWindow::MessageWindow(const Layout &layout, QWidget *parent)
    : QDialog(parent, toolWindowFlags(layout.closeBox))
    , closeBox_(layout.closeBox) {
    setObjectName(layout.className);
    setWindowTitle(layout.caption);
    // Must precede the add methods, which place everything by width() and height().
    setFixedSize(layout.clientSize);
    setModal(true);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, layout.background);
    colours.setColor(QPalette::WindowText, layout.textColor);
    setPalette(colours);
    setAutoFillBackground(true);

    addPicture(layout.picture);
    addLines(layout);
    addButtons(layout.buttons);
}

// Gives null when no direct child button has this name.
QPushButton *MessageWindow::button(const QString &name) const {
    return findChild<QPushButton *>(name, Qt::FindDirectChildrenOnly);
}

void MessageWindow::addPicture(const QString &resource) {
    if (resource.isEmpty())
        return;
    addPictureLabel(this, QStringLiteral("Image1"),
                    QRect(width() - Margin - PictureSide, Margin, PictureSide, PictureSide),
                    resource);
    hasPicture_ = true;
}

int MessageWindow::textWidth() const {
    const int pictureRoom = hasPicture_ ? PictureSide + Margin : 0;
    // With a picture, a window 381 wide leaves 381 - 16 - 56 = 309: the text ends at 317, one
    // margin before the picture at 325.
    return width() - 2 * Margin - pictureRoom;
}

void MessageWindow::addLines(const Layout &layout) {
    int top = Margin;
    for (int i = 0; i < layout.lines.size(); ++i) {
        const QString &text = layout.lines[i];
        auto *line = new QLabel(this);
        line->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Otherwise QLabel would guess the format and could take a text with tags for rich text.
        line->setTextFormat(Qt::PlainText);
        line->setText(text);
        line->setFont(fittingBoldFont(font(), layout.linePixelSize, text, textWidth()));
        // Measured from the fitted font, so a line set smaller also takes less height.
        const int lineHeight = QFontMetrics(line->font()).height();
        line->setGeometry(Margin, top, textWidth(), lineHeight);
        top += lineHeight + LineGap;
    }
}

void MessageWindow::addButtons(const std::vector<Button> &buttons) {
    const int count = static_cast<int>(buttons.size());
    // Two buttons take 2 * 89 + 6 = 184; in a window 380 wide the first starts at 98 and the
    // second at 193.
    const int rowWidth = count * ButtonSize.width() + (count - 1) * ButtonGap;
    int left = (width() - rowWidth) / 2;
    const int top = height() - Margin - ButtonSize.height();
    for (const Button &entry : buttons) {
        auto *button = new QPushButton(entry.caption, this);
        button->setObjectName(entry.name);
        // In a dialog push buttons are auto-default, and Enter would press one.
        button->setAutoDefault(false);
        button->setGeometry(QRect(QPoint(left, top), ButtonSize));
        left += ButtonSize.width() + ButtonGap;
    }
}

// The window manager's close (a spontaneous event) counts only with a close box;
// close() from a button handler always works.
void MessageWindow::closeEvent(QCloseEvent *event) {
    if (event->spontaneous() && !closeBox_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MessageWindow::keyPressEvent(QKeyEvent *event) {
    // QDialog would reject itself on Escape; accepting the key here also keeps it from the parent.
    if (event->key() == Qt::Key_Escape && !closeBox_) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vorbix
