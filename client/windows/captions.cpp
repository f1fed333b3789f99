/*
 * Gives labels a bold plain-text style with a pixel size chosen by kind, and places them;
 * captionLabel makes a label owned by its parent and styles it the same way.
 */
#include "client/windows/captions.h"

#include <QLabel>

namespace vorbix {

void styleCaption(QLabel *label, QPoint position, CaptionSize size) {
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(size == CaptionSize::Heading ? 13 : size == CaptionSize::Row ? 10 : 11);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // Measured after the font is set, so the label fits its final text.
    label->adjustSize();
    label->move(position);
}

QLabel *captionLabel(QWidget *parent, const QString &name, const QString &text, QPoint position,
                     CaptionSize size) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    styleCaption(label, position, size);
    return label;
}

} // namespace vorbix
