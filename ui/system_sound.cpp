/*
 * Resolves a cue's name to the path that both platforms' players open, and sounds the
 * application's beep.
 */
#include "ui/system_sound.h"

#include "common/app_folder.h"
#include "common/launcher_platform.h"

#include <QApplication>

#include <algorithm>

namespace vorbix {

QString cuePath(const QString &name) {
    return std::any_of(name.begin(), name.end(), isPathSeparator) ? name : AppFolder::file(name);
}

void WidgetBeeper::beep() {
    QApplication::beep();
}

} // namespace vorbix
