/*
 * Tries a name as it is written and lists the folder only when that spelling is absent.
 */
#include "common/games/case_on_disk.h"

#include <QDir>
#include <QFileInfo>

namespace vorbix::games {

QString entryIgnoringCase(const QString &folder, const QString &name) {
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    // An empty folder stands for the root here; QDir would take an empty path as the current
    // directory.
    const QStringList entries =
        QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    return {};
}

} // namespace vorbix::games
