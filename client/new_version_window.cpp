/*
 * Gives the dialog its object name, title and fixed size, and keeps the client by reference.
 */
#include "client/new_version_window.h"

namespace vorbix {

TForm11::TForm11(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("New version of Vorbix avaible!"));
    setFixedSize(273, 207);
}

} // namespace vorbix
