/*
 * Describes the list error window as a Layout with two buttons and hands both choices to the main
 * window: start the updater anew or end it. The window itself closes as part of either.
 */
#include "updater/list_error_window.h"

#include "updater/main_window.h"

#include <QPushButton>

namespace vorbix {

namespace {

MessageWindow::Layout windowLayout() {
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("TForm3");
    layout.caption = QStringLiteral("Chyba / Error");
    layout.clientSize = {380, 111};
    layout.lines = {QStringLiteral("Chyba konzistence seznamu souborů pro aktualizaci!"),
                    QStringLiteral("Error of consistence of files list for update.")};
    layout.picture = QStringLiteral(":/pictures/updater/stop.svg");
    // List order is screen order, so RESTART stands left of EXIT although its name has the higher
    // number; the handlers are tied by name.
    layout.buttons = {{QStringLiteral("Button2"), QStringLiteral("RESTART")},
                      {QStringLiteral("Button1"), QStringLiteral("EXIT")}};
    return layout;
}

} // namespace

TForm3::TForm3(TForm1 &main)
    : MessageWindow(windowLayout(), &main)
    , main_(main) {
    connect(button(QStringLiteral("Button2")), &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(button(QStringLiteral("Button1")), &QPushButton::clicked, this, &TForm3::Button1Click);
}

void TForm3::Button2Click() {
    main_.restartUpdater();
}

void TForm3::Button1Click() {
    main_.endUpdater();
}

} // namespace vorbix
