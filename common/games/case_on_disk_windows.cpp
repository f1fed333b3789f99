#include "common/games/case_on_disk.h"

#include <QDir>

// windows.h comes first.
// clang-format off
#include <windows.h>
// clang-format on

namespace vorbix::games {

// Every name matches in any case here: the file system's own entry gives the case it holds.
QString entryIgnoringCase(const QString &folder, const QString &name) {
    if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) ||
        name == u"." || name == u"..")
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    WIN32_FIND_DATAW entry;
    const HANDLE found =
        FindFirstFileExW(QDir::toNativeSeparators(path).toStdWString().c_str(), FindExInfoBasic,
                         &entry, FindExSearchNameMatch, nullptr, 0);
    if (found == INVALID_HANDLE_VALUE)
        return {};
    FindClose(found);
    return folder + QLatin1Char('/') + QString::fromWCharArray(entry.cFileName);
}

} // namespace vorbix::games
