/*
 * Turns a Windows drive path into a file path inside a Wine prefix. The drive letter picks a
 * starting folder, the rest is cut into names, and each name is then matched against the disk
 * inside the folder found so far.
 */
#include "common/windows_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vorbix {

namespace {

// The folder of a drive letter, as Wine finds it.
std::optional<QString> driveFolder(QChar letter, const QString &prefix) {
    const QDir dosDevices(prefix + QStringLiteral("/dosdevices"));
    const QFileInfo link(dosDevices.filePath(QString(letter.toLower()) + QLatin1Char(':')));
    // isDir follows the link, so a dangling one falls through to drive_c, which only the letter C
    // may use.
    if (link.isDir())
        return link.absoluteFilePath();
    const QFileInfo driveC(prefix + QStringLiteral("/drive_c"));
    if (letter.toLower() == QLatin1Char('c') && driveC.isDir())
        return driveC.absoluteFilePath();
    return std::nullopt;
}

// The names below the drive's root, with "." and ".." taken as Windows takes them.
QStringList namesBelowRoot(const QString &drivePath) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    QStringList names;
    for (const QString &name : drivePath.mid(2).split(separators, Qt::SkipEmptyParts)) {
        if (name == QLatin1String("..")) {
            // At the root ".." stays put: "C:\..\a\.\b" gives a, b.
            if (!names.isEmpty())
                names.removeLast();
        } else if (name != QLatin1String(".")) {
            names << name;
        }
    }
    return names;
}

} // namespace

QString entryOnDisk(const QString &folder, const QString &name) {
    const QDir dir(folder);
    // An exact match wins over entries that differ only in case.
    if (dir.exists(name))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

bool isDrivePath(const QString &path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(path).hasMatch();
}

// Expects a path that isDrivePath accepts: the first character is taken as the letter, the second
// is skipped unread.
std::optional<QString> fileInPrefix(const QString &drivePath, const QString &prefix) {
    std::optional<QString> file = driveFolder(drivePath[0], prefix);
    if (!file)
        return std::nullopt;
    // Parents come first, since listing a folder needs its real spelling; below a missing folder,
    // names stay as given.
    for (const QString &name : namesBelowRoot(drivePath))
        *file += QLatin1Char('/') + entryOnDisk(*file, name);
    return file;
}

QString playersWinePrefix() {
    const QString named = qEnvironmentVariable("WINEPREFIX");
    // An empty WINEPREFIX counts as unset.
    return named.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : named;
}

} // namespace vorbix
