#pragma once

#include <QFileDevice>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace vorbix::update_files {

// The three files that the client and the updater share, all in section "Setting".
inline const QString VersionFile = QStringLiteral("version.inf");
inline const QString StateFile = QStringLiteral("update.dat");
inline const QString ListFile = QStringLiteral("list.inf");
inline const QString Section = QStringLiteral("Setting");
// The updater's own folder inside the app folder, where a release waits until it is
// whole (see common/update_install.h).
inline const QString StagingArea = QStringLiteral(".vorbix-staging");
// The release that the updater refused last, so that the client does not offer it again.
inline const QString RefusedFile = QStringLiteral("refused.dat");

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

// A release as version.inf names it: ver and the serial that the publisher writes beside
// it (empty when there is none), as written.
struct SiteRelease {
    QString ver;
    QString serial;
    bool operator==(const SiteRelease &) const = default;
};
SiteRelease readSiteRelease(const QString &versionFile);

// refused.dat: the site release that the updater refused; nothing when there is none.
std::optional<SiteRelease> readRefusedRelease(const QString &path);
void writeRefusedRelease(const QString &path, const SiteRelease &release); // throws IniWriteError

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

// The longest part of a listed name (between separators), in UTF-8 bytes: the longest
// file name that the file systems of the players take. Files wait under short names of
// their own while a release is staged, so a name that fits here also fits staged.
inline constexpr int NamePartMaxBytes = 255;
// The longest listed name, in UTF-8 bytes: far inside any path limit with the app folder.
inline constexpr int NameMaxBytes = 1024;

// Names that a release never replaces: the player's own files and those of the update
// machinery, in any letter case, and anything below the staging area (".vorbix-staging").
bool isReservedName(const QString &name);

// What the updater installs and the publisher publishes: a name in its one canonical
// spelling (parts divided by '/' alone, none empty, "." or "..", none ending in '.' or a
// blank, no Windows short name such as "DATA~1.DAT"), so that no other spelling of a
// reserved name passes; safe, not reserved,
// without control, format or line/paragraph separator characters (which would forge
// lines of the update log), with every part within NamePartMaxBytes and the whole
// within NameMaxBytes.
bool isInstallableName(const QString &name);

// A file's mode with the execute bits a release gives it: none, or one for every class
// of user that may read the file. Publisher and updater agree through it.
QFileDevice::Permissions withExecuteBits(QFileDevice::Permissions mode, bool executable);

// The name as a log line shows it: every character that could break or disguise the
// line (control, format, line and paragraph separators) shows as U+FFFD.
QString printableName(const QString &name);

} // namespace vorbix::update_files
