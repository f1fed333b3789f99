/*
 * Builds the small start-up dialog with its progress bar, which begins at 0.
 */
#include "client/startup_window.h"

#include <QProgressBar>

namespace vorbix {

TForm17::TForm17(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("Vorbix: Inicializace / initialization "));
    setFixedSize(252, 63);
    stav = new QProgressBar(this);
    stav->setObjectName(QStringLiteral("stav"));
    stav->setGeometry(8, 16, 233, 25);
    // The check's steps, such as 73, 80 and 90, are positions in this range.
    stav->setRange(0, 100);
    stav->setValue(0);
}

} // namespace vorbix
