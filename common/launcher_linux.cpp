/*
 * Linux side of the launcher: opens addresses through xdg-open and finds the Wine prefix that a
 * file lies in.
 */
#include "common/launch_plan.h"
#include "common/launcher.h"
#include "common/launcher_platform.h"
#include "common/started_process.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorbix {

bool isPathSeparator(QChar c) {
    return c == QLatin1Char('/');
}

QString programFileName(const QString &name) {
    return name;
}

// Started as a game is, so that the browser gets nothing of ours either.
bool openInDefaultBrowser(const QUrl &url) {
    LaunchPlan plan;
    // The result is empty when xdg-open is not on the PATH, and the check below then returns false
    // without trying a start.
    plan.program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    plan.arguments = QStringList{url.toString(QUrl::FullyEncoded)};
    return !plan.program.isEmpty() && startProgram(plan, {});
}

QString winePrefixOf(const QString &file) {
    QDir folder = QFileInfo(file).absoluteDir();
    // The file's own folder is tested before going up, and cdUp() fails at the root, which ends
    // the loop. For /w/drive_c/g/a.exe it tests /w/drive_c/g and /w/drive_c, then returns /w if
    // system.reg is there.
    do {
        if (QFileInfo(folder.filePath(QStringLiteral("drive_c"))).isDir() &&
            QFileInfo(folder.filePath(QStringLiteral("system.reg"))).isFile())
            return folder.absolutePath();
    } while (folder.cdUp());
    return QString();
}

} // namespace vorbix
