#include "ui/system_sound.h"

#include "common/app_folder.h"

#include <QApplication>

namespace vorbix {

QString cuePath(const QString &name) {
    return name.contains(QLatin1Char('/')) ? name : AppFolder::file(name);
}

void WidgetBeeper::beep() {
    QApplication::beep();
}

} // namespace vorbix
