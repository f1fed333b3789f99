#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

} // namespace vorbix::fuzz
