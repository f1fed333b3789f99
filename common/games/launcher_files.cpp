/*
 * Reads launcher records up to a size limit, finds the file a record names despite a different
 * letter case, and tells which known game an executable belongs to and which path field it fills.
 * The functions share no state; the known games table is their common source.
 */
#include "common/games/launcher_files.h"

#include "common/windows_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vorbix::games {

namespace {

const QStringList &executablesOf(const KnownGame &game, Binary binary) {
    return binary == Binary::Windows ? game.windowsExecutables : game.nativeExecutables;
}

bool namesAny(const QStringList &candidates, const QString &name) {
    return candidates.contains(name, Qt::CaseInsensitive);
}

QStringList fileNamesOf(const QStringList &relatives) {
    QStringList names;
    for (const QString &relative : relatives)
        names << QFileInfo(relative).fileName();
    return names;
}

// With byFileName the table's paths are cut to their last part, so "System/UT2004.exe" is compared
// as "UT2004.exe"; without it the whole relative path must match.
const KnownGame *gameWith(const QString &name, Binary binary, bool byFileName) {
    for (const KnownGame &game : knownGames()) {
        const QStringList &executables = executablesOf(game, binary);
        if (namesAny(byFileName ? fileNamesOf(executables) : executables, name))
            return &game;
    }
    return nullptr;
}

} // namespace

std::optional<QByteArray> readRecord(const QString &path) {
    const QFileInfo info(path);
    // Checked before opening, because opening a pipe for reading can block until someone writes to
    // it.
    if (!info.isFile() || info.size() > MaxRecordBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed is requested, so a file that grew after the size check is refused
    // instead of being cut short unnoticed.
    QByteArray bytes = file.read(MaxRecordBytes + 1);
    if (bytes.size() > MaxRecordBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> fileOnDisk(const QString &path) {
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean))
        return std::nullopt;
    if (QFileInfo(clean).isFile())
        return clean;
    // Rebuilds the path from the root, looking up each name in the folder corrected so far, since
    // a parent in the wrong case could not be listed.
    QString found;
    for (const QString &name : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        found +=
            QLatin1Char('/') + entryOnDisk(found.isEmpty() ? QStringLiteral("/") : found, name);
    if (!QFileInfo(found).isFile())
        return std::nullopt;
    return found;
}

const KnownGame *gameOfExecutable(const QString &executable, const QString &installFolder,
                                  Binary binary) {
    const QString clean = QDir::cleanPath(executable);
    // The closing slash keeps an install folder "/games/ut" from matching
    // "/games/ut2004/System/UT2004.exe".
    const QString folder = QDir::cleanPath(installFolder) + QLatin1Char('/');
    // An empty install folder would become "/" above and match any absolute path, hence the test.
    // A relative path that is not in the table still gets the comparison by file name below.
    if (!installFolder.isEmpty() && clean.startsWith(folder, Qt::CaseInsensitive))
        if (const KnownGame *game = gameWith(clean.mid(folder.size()), binary, false))
            return game;
    return gameWith(QFileInfo(clean).fileName(), binary, true);
}

int fieldOfExecutable(const KnownGame &game, const QString &executable) {
    return game.byVersion ? callOfDuty2Field(executable) : game.field;
}

} // namespace vorbix::games
