#pragma once

#include "common/signature.h"
#include "common/update_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The signed release manifest of an update folder (format: docs/release-manifest.md).
// It binds the version of version.inf, a serial that only grows, the eighteen slots of
// list.inf and each listed file's size, SHA-256 and executable bit.
namespace vorbix::release_manifest {

inline const QString ManifestFile = QStringLiteral("release.manifest");
inline const QString SignatureFile = QStringLiteral("release.manifest.sig");
// In the app folder: the serial of the last release the updater began to install.
inline const QString SerialFile = QStringLiteral("release.dat");

// Holds any list of at most update_files::ListMaxBytes with the sizes and digests.
inline constexpr qint64 ManifestMaxBytes = 32 * 1024;
inline constexpr qint64 SignatureMaxBytes = 2 * signature::SignatureBytes + 2;
// Larger than any file a launcher ships, small enough that size arithmetic never overflows.
inline constexpr qint64 FileMaxBytes = qint64(1) << 40;

struct FileEntry {
    QString name;
    qint64 size = 0;
    signature::Digest sha256{};
    bool executable = false;
    bool operator==(const FileEntry &) const = default;
};

struct Manifest {
    QString version;
    quint64 serial = 0;
    std::optional<QDateTime> expires;                                    // UTC, to the second
    std::array<std::optional<FileEntry>, update_files::ListSlots> files; // empty: vacant
    bool operator==(const Manifest &) const = default;
};

// The exact text that is signed; parse(format(m)) == m for every valid manifest.
QByteArray format(const Manifest &manifest);
// Strict: the lines in their order, each ended by a line feed, nothing else.
std::optional<Manifest> parse(const QByteArray &text);

// The serial that the serial file records: nothing unless it is a plain file (no link)
// that names one.
std::optional<quint64> recordedSerial(const QString &path);
// The serial an app folder holds, never lower than the one its programs were built
// with: a serial file that is missing, empty, a folder, a link or malformed counts as
// the built serial.
quint64 installedSerial(const QString &path, quint64 builtSerial);
// Writes the serial file anew, whatever stood under its name; throws IniWriteError.
void writeInstalledSerial(const QString &path, quint64 serial);

// Why a signed manifest does not fit the release it came with, or nothing when it does.
enum class Mismatch {
    OlderSerial,  // below the serial already installed
    Expired,      // past its expiry
    OtherVersion, // version.inf names another version
    OtherList,    // list.inf names other files or slots
};
// version is ver of the app folder's version.inf, nothing when that file is missing:
// then the manifest's own version applies.
std::optional<Mismatch> checkRelease(const Manifest &manifest, quint64 installedSerial,
                                     const QDateTime &now, const std::optional<QString> &version,
                                     const std::array<QString, update_files::ListSlots> &names);

} // namespace vorbix::release_manifest
