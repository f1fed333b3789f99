/*
 * Fills a MessageWindow layout with one of two Czech and English texts, picked by the kind given
 * at construction, and connects its single button to closing the window.
 */
#include "updater/warning_window.h"

#include <QPushButton>

namespace vorbix {

namespace {

MessageWindow::Layout windowLayout(TForm7::Kind kind) {
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("TForm7");
    layout.caption = QStringLiteral("Varovaní / Warning");
    layout.clientSize = {381, 124};
    // Every kind but OlderRelease takes the else branch, so a kind added later would show the
    // reinstall advice until it gets its own text.
    if (kind == TForm7::Kind::OlderRelease)
        layout.lines = {QStringLiteral("Vydání na serveru je starší než nainstalované."),
                        QStringLiteral("Nic nebylo změněno."),
                        QStringLiteral("The release on the server is older than yours."),
                        QStringLiteral("Nothing was changed.")};
    else
        layout.lines = {QStringLiteral("Při aktualizaci došlo k chybě!"),
                        QStringLiteral("Doporučujeme reinstalaci clienta."),
                        QStringLiteral("An error has occurred during update process."),
                        QStringLiteral("Please try to reinstaling of Vorbix.")};
    layout.picture = QStringLiteral(":/pictures/updater/warning.svg");
    // The constructor looks the button up by this name, so the two strings must change together.
    layout.buttons = {{QStringLiteral("Button1"), QStringLiteral("EXIT")}};
    return layout;
}

} // namespace

TForm7::TForm7(QWidget *parent, Kind kind)
    : MessageWindow(windowLayout(kind), parent) {
    // The base is already constructed from the layout here, which the lookup by name relies on.
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &TForm7::Button1Click);
}

void TForm7::Button1Click() {
    close();
}

} // namespace vorbix
