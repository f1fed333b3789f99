#pragma once

#include "common/update_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vorbix::fuzz {

// A broken promise of the code under test: libFuzzer keeps the input as a crash.
inline void require(bool holds, const char *promise) {
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The readers take a path: each input goes to the same file, in memory where possible.
inline QString scratchFile(const QByteArray &bytes) {
    static QTemporaryDir folder(QDir("/dev/shm").exists()
                                    ? QStringLiteral("/dev/shm/vorbix-fuzz-XXXXXX")
                                    : QDir::tempPath() + "/vorbix-fuzz-XXXXXX");
    const QString path = folder.filePath(QStringLiteral("input.ini"));
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes) == bytes.size(),
            "the scratch file can be written");
    return path;
}

// A listed name as either platform's file system takes it: both separators, empty and "."
// parts dropped, ".." going up (nothing when it climbs out), and each part without the
// trailing dots and blanks that Windows drops.
inline std::optional<QString> resolvedName(const QString &name) {
    QStringList resolved;
    for (QString part : QString(name).replace(u'\\', u'/').split(u'/')) {
        if (part == u"..") {
            if (resolved.isEmpty())
                return std::nullopt;
            resolved.removeLast();
            continue;
        }
        while (part.endsWith(u'.') || part.endsWith(u' '))
            part.chop(1);
        if (!part.isEmpty())
            resolved.append(part);
    }
    return resolved.join(u'/');
}

// What the updater installs: a name that it installs under its one spelling, never
// another spelling of a reserved name.
inline void requireInstallableIsCanonical(const QString &name) {
    if (!update_files::isInstallableName(name))
        return;
    const std::optional<QString> resolved = resolvedName(name);
    require(resolved == name, "an installable name has one spelling");
    require(!update_files::isReservedName(*resolved), "an installable name is not reserved");
}

} // namespace vorbix::fuzz
