/*
 * Names, titles and sizes the dialog, and keeps a reference to the client it serves.
 */
#include "client/no_update_window.h"

namespace vorbix {

TForm12::TForm12(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Vorbix: Aktualizace / Update"));
    setFixedSize(394, 74);
}

} // namespace vorbix
