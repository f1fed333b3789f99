#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vorbix::games {

// The file version of a Windows program's version resource (VS_FIXEDFILEINFO).
struct FileVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;

    bool operator==(const FileVersion &) const = default;
};

// Empty when the file is no Windows program or carries no version resource.
std::optional<FileVersion> windowsFileVersion(const QString &file);
// The same of a program's bytes.
std::optional<FileVersion> windowsFileVersionOf(const QByteArray &program);

// A text of the version resource's first string table ("ProductVersion", "FileVersion",
// ...), as Explorer shows it; empty when there is none.
std::optional<QString> windowsVersionText(const QString &file, const QString &name);

} // namespace vorbix::games
