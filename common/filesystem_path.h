#pragma once

#include <QString>

#include <filesystem>

namespace vorbix {

// A path as std::filesystem takes it, from all its characters: on Windows the wide path
// the system itself takes (the 8-bit one of QFile::encodeName holds only what the
// system's code page has), on Linux its UTF-8 bytes, as Qt names the file.
inline std::filesystem::path filesystemPath(const QString &path) {
    return std::filesystem::path(path.toStdWString());
}

} // namespace vorbix
