/*
 * Sets up the speed test dialog with its object name, title and fixed size.
 */
#include "client/speed_test_window.h"

namespace vorbix {

TForm9::TForm9(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Speedtest of net"));
    setFixedSize(596, 378);
}

} // namespace vorbix
