/*
 * Describes a small black message box in two languages as a layout and leaves the building of it
 * to MessageWindow; its OK button accepts the dialog.
 */
#include "client/windows/no_update_window.h"

#include <QPushButton>

namespace vorbix {

namespace {

MessageWindow::Layout noUpdateLayout() {
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("TForm12");
    layout.caption = QStringLiteral("Vorbix: Aktualizace / Update");
    layout.clientSize = {394, 74};
    layout.lines = {QStringLiteral("Aktualizace není k dispozici."),
                    QStringLiteral("No update is available at this time.")};
    layout.background = Qt::black;
    layout.textColor = Qt::white;
    layout.closeBox = true;
    layout.buttons = {{QStringLiteral("Button1"), QStringLiteral("OK")}};
    return layout;
}

} // namespace

TForm12::TForm12(Client &, QWidget *parent)
    : MessageWindow(noUpdateLayout(), parent) {
    // The name must match the one in noUpdateLayout, by which the button is looked up.
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vorbix
