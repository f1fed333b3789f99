#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace vorbix::update_files {

// The three files that the client and the updater share, all in section "Setting".
inline const QString VersionFile = QStringLiteral("version.inf");
inline const QString StateFile = QStringLiteral("update.dat");
inline const QString ListFile = QStringLiteral("list.inf");
inline const QString Section = QStringLiteral("Setting");

inline constexpr int ListSlots = 18;
// Eighteen names of a release fit many times over; a larger list is not ours.
inline constexpr qint64 ListMaxBytes = 16 * 1024;
inline const QString Vacant = QStringLiteral("N/A");

struct Manifest {
    QString ver;
    QString new1;
    QString new2;
};

// version.inf as the client reads it: ver defaults to ClientVersion, the notes to "n/a".
Manifest readManifestForClient(const QString &path);
// ver of version.inf as the updater reads it, default "n/a".
QString readVersionForUpdater(const QString &path);

// update.dat: only the exact value "true" is a pending update.
bool readUpdatePending(const QString &path);
void writeUpdatePending(const QString &path, bool pending); // throws IniWriteError

struct FileList {
    std::array<QString, ListSlots> names; // slot by slot, "N/A" when vacant
    QString ok;                           // default "false"

    // Rejected only when the marker is exactly "false" (a missing marker reads so).
    bool consistent() const { return ok != QLatin1String("false"); }
};
FileList readFileList(const QString &path);

// Only the exact text "N/A" marks a vacant slot.
bool isVacant(const QString &name);

// A listed name must stay inside the app folder: not empty, not absolute, no drive,
// no part that names the parent folder.
bool isSafeName(const QString &name);

} // namespace vorbix::update_files
