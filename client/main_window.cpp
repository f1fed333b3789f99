/*
 * Sets up the main window's fixed frame and keeps a small text flag in a hidden label. The flag
 * has no member of its own: getter and setter find the label by its object name, so the two must
 * match.
 */
#include "client/main_window.h"

#include "client/client_app.h"

#include <QLabel>

namespace vorbix {

TForm1::TForm1(Client &client, QWidget *parent)
    : QWidget(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Tarnhold Game Client - 1.8.3"));
    setFixedSize(693, 615);
    auto *flag = new QLabel(QStringLiteral("0"), this);
    flag->setObjectName(QStringLiteral("Label7"));
    flag->hide();
}

QString TForm1::hoverCueFlag() const {
    return control<QLabel>(QStringLiteral("Label7"))->text();
}

void TForm1::setHoverCueFlag(const QString &value) {
    control<QLabel>(QStringLiteral("Label7"))->setText(value);
}

void TForm1::pressCue() {
    client_.PlaySoundCue(QStringLiteral("press.wav"));
}

} // namespace vorbix
