/*
 * Sets up the name, title and fixed 310 by 463 size of a dialog that keeps a reference to its
 * client.
 */
#include "client/about_window.h"

namespace vorbix {

TForm7::TForm7(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("About VO Raze Ziroda"));
    setFixedSize(310, 463);
}

} // namespace vorbix
