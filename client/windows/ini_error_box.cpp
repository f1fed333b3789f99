/*
 * Turns a caught settings write failure into a modal box naming the file.
 */
#include "client/windows/ini_error_box.h"

#include "common/ini_file.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace vorbix {

void showIniWriteError(QWidget *parent, const IniWriteError &error) {
    // Blocks in a nested event loop until the box is dismissed, so timers can still fire
    // meanwhile.
    QMessageBox::critical(parent, QCoreApplication::applicationName(),
                          QStringLiteral("Unable to write to ") + error.path() + QLatin1Char('.'));
}

} // namespace vorbix
