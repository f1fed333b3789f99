#include "common/app_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace vorbix {

namespace {

QString &storedFolder() {
    static QString folder;
    return folder;
}

QString withTrailingSeparator(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString AppFolder::path() {
    QString &folder = storedFolder();
    if (folder.isEmpty()) {
        // Until main() says otherwise, the executable's folder (or, without an
        // application object, the current one).
        const QString guess = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                           : QDir::currentPath();
        folder = withTrailingSeparator(guess);
    }
    return folder;
}

void AppFolder::set(const QString &folder) {
    storedFolder() = folder.isEmpty() ? QString() : withTrailingSeparator(folder);
}

} // namespace vorbix
