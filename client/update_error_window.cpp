/*
 * Sets up the update error dialog with its object name, title and fixed size.
 */
#include "client/update_error_window.h"

namespace vorbix {

TForm13::TForm13(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Chyba / Error"));
    setFixedSize(381, 98);
}

} // namespace vorbix
