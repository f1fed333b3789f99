#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>

namespace vorbix {

// A path as std::filesystem takes it, with all its characters whatever the locale: on
// Linux its UTF-8 bytes, as Qt names the file; on Windows the wide path the system
// takes (QFile::encodeName's 8-bit one holds only what the system's code page has).
inline std::filesystem::path filesystemPath(const QString &path) {
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace vorbix
