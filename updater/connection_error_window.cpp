/*
 * Describes the connection error window as a Layout for MessageWindow and ties its single button
 * to the end of the updater, which the main window carries out.
 */
#include "updater/connection_error_window.h"

#include "updater/main_window.h"

#include <QPushButton>

namespace vorbix {

namespace {

MessageWindow::Layout windowLayout() {
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("TForm6");
    layout.caption = QStringLiteral("Chyba / Error");
    layout.clientSize = {381, 98};
    layout.lines = {QStringLiteral("Chyba připojení k update serveru."),
                    QStringLiteral("Error of connection to update server.")};
    layout.picture = QStringLiteral(":/pictures/updater/stop.svg");
    layout.buttons = {{QStringLiteral("Button1"), QStringLiteral("EXIT")}};
    return layout;
}

} // namespace

TForm6::TForm6(TForm1 &main)
    : MessageWindow(windowLayout(), &main)
    , main_(main) {
    // The base constructor has already made the button; the name must match the one in
    // windowLayout, since it is the lookup key.
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &TForm6::Button1Click);
}

void TForm6::Button1Click() {
    main_.endUpdater();
}

} // namespace vorbix
