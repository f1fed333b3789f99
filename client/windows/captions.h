#pragma once

#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

namespace vorbix {

// White bold captions on the main window's black background.
enum class CaptionSize { Small, Row, Heading };
void styleCaption(QLabel *label, QPoint position, CaptionSize size);
QLabel *captionLabel(QWidget *parent, const QString &name, const QString &text, QPoint position,
                     CaptionSize size);

} // namespace vorbix
