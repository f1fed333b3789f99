/*
 * Sets up the name, title and fixed 426 by 312 size of a dialog that keeps a reference to its
 * client.
 */
#include "client/bug_report_window.h"

namespace vorbix {

TForm8::TForm8(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Vorbix BUG REPORT"));
    setFixedSize(426, 312);
}

} // namespace vorbix
