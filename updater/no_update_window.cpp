/*
 * Shows a fixed notice in two languages with one EXIT button, whose click asks the main window to
 * end the updater instead of closing just this window.
 */
#include "updater/no_update_window.h"

#include "updater/main_window.h"

#include <QPushButton>

namespace vorbix {

namespace {

MessageWindow::Layout windowLayout() {
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("TForm5");
    layout.caption = QStringLiteral("Chyba / Error");
    layout.clientSize = {381, 98};
    layout.lines = {QStringLiteral("Není nutná aktualizace VO Raze Zirodaa."),
                    QStringLiteral("It is not need to update your VO Raze Ziroda.")};
    layout.picture = QStringLiteral(":/pictures/updater/stop.svg");
    layout.buttons = {{QStringLiteral("Button1"), QStringLiteral("EXIT")}};
    return layout;
}

} // namespace

TForm5::TForm5(TForm1 &main)
    : MessageWindow(windowLayout(), &main)
    , main_(main) {
    // The name must stay equal to the one in windowLayout(), as the button is looked up by it.
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &TForm5::Button1Click);
}

void TForm5::Button1Click() {
    main_.endUpdater();
}

} // namespace vorbix
