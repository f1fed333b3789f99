/*
 * Describes a fixed two-language error message as layout data, hands it to MessageWindow to build,
 * and lets its one button close the dialog.
 */
#include "client/windows/update_error_window.h"

#include <QPushButton>

namespace vorbix {

namespace {

MessageWindow::Layout updateErrorLayout() {
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("TForm13");
    layout.caption = QStringLiteral("Chyba / Error");
    layout.clientSize = {381, 98};
    layout.lines = {QStringLiteral("Chyba připojení k update serveru."),
                    QStringLiteral("Error of connection to update server.")};
    layout.picture = QStringLiteral(":/pictures/windows/warning.svg");
    // The first string is the key the constructor passes to button(), so both must change
    // together.
    layout.buttons = {{QStringLiteral("Button1"), QStringLiteral("OK")}};
    return layout;
}

} // namespace

TForm13::TForm13(Client &, QWidget *parent)
    : MessageWindow(updateErrorLayout(), parent) {
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vorbix
