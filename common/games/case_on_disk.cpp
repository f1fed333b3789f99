/*
 * Walks a path down from its root one name at a time, replacing each name with the spelling
 * entryIgnoringCase finds on disk.
 */
#include "common/games/case_on_disk.h"

#include <QStringList>

namespace vorbix::games {

QString belowInCaseOnDisk(const QString &folder, const QString &relative) {
    QString path = folder;
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        path = entryIgnoringCase(path, part);
        if (path.isEmpty())
            break;
    }
    return path;
}

QString pathInCaseOnDisk(const QString &path) {
    const bool drive = path.size() >= 3 && path[1] == u':' && path[2] == u'/';
    if (!drive && !path.startsWith(QLatin1Char('/')))
        return path;
    // A share (//server/share/...) keeps its server and share names as written.
    if (path.startsWith(QStringLiteral("//")))
        return path;
    // Z:/Hry splits into the root Z: and Hry; /home/player has an empty root, because
    // entryIgnoringCase puts the slash before the name itself.
    const QString root = drive ? path.left(2).toUpper() : QString();
    const QString found = belowInCaseOnDisk(root, path.mid(drive ? 3 : 1));
    return found.isEmpty() ? path : found;
}

} // namespace vorbix::games
