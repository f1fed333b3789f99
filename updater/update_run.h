#pragma once

#include "common/download.h"
#include "common/release_manifest.h"
#include "common/update_install.h"
#include "common/version.h"
#include "updater/release_patches.h"
#include "updater/startup_check.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorbix {

// The log's time stamp: the user's short date, a blank and the long time; the
// date alone at exactly midnight.
QString logTimeStamp(const QDateTime &when, const QLocale &locale = QLocale::system());

// The texts of the update log.
namespace update_log {
QString started(const QString &stamp);
QString downloading(const QString &name);
QString downloaded(const QString &name);
QString failedFile(const QString &name);
QString failed(const QString &stamp);
QString succeeded(const QString &stamp);
// Why a whole run stopped: a Czech line above an English one.
QStringList keyMissing();
QStringList keyMalformed();
QStringList locked();
QStringList stagingUnusable();
QStringList journalUnwritten();
QStringList serialUnwritten();
QStringList manifestUnreachable();
QStringList signatureWrong();
QStringList manifestMalformed();
QStringList olderRelease(const QString &version, quint64 serial, quint64 installed);
QStringList expired(const QString &version);
QStringList otherVersion();
QStringList otherList();
QStringList heldFile(const QString &name);
} // namespace update_log

// One update run: every listed file from the update folder into the app folder, all or
// nothing. The release's signed manifest is fetched first and must fit what the app
// folder holds (version.inf when there is one, the serial installed so far) and
// list.inf. Each file then waits in the staging area until it has the manifest's size
// and digest; a failed file never stops the downloads, but only when every file came
// are they put in place (common/update_install.h). Otherwise the app folder stays as it
// was and nothing staged is left. A list without any name is a run with nothing to do.
// A listed file whose bytes in the app folder already are the manifest's is not
// fetched: it counts as in place; one whose bytes are the base of a patch of the release
// comes through the patch when that is smaller (updater/release_patches.h). A release
// refused as a whole (its signature, an older serial, expiry, other files) is recorded in
// refused.dat, so that the client does not offer it again while the site's version.inf
// stays the same. A running program's file, or a DLL it loaded, is replaced by moving it
// aside (on Windows it can be moved, not overwritten); a release that would replace a file
// that a program holds open against moving stops the run before any download.
class UpdateRun {
public:
    struct Setup {
        QString appFolder; // with its trailing separator
        QString updateFolderUrl;
        QString publicKey; // hex, as configured
        // Stall and pace of every download; the byte limits are the run's own.
        DownloadLimits pace = {};
        // Told each moment of the run that a test may stop it at.
        update_install::PhaseHook reached = {};
        // The serial of the release this program is: the installed serial is never lower.
        quint64 builtSerial = BuiltSerial;
    };
    using LogLine = std::function<void(const QString &line)>;
    using Clock = std::function<QDateTime()>;

    UpdateRun(Setup setup, LogLine log, DownloadProgress progress,
              Clock clock = &QDateTime::currentDateTime);

    // Logs the run, deletes list.inf whatever the outcome; true when every file came.
    bool run(const SlotNames &names);
    // After a failed run: why it stopped as a whole, when more than a file is at fault.
    const QStringList &reason() const { return reason_; }
    // After a failed run: the release is older than the one installed.
    bool refusedAsOlder() const { return refusedAsOlder_; }

private:
    struct SignedRelease {
        update_install::SignedManifest signedText;
        release_manifest::Manifest manifest;
    };
    // The manifest when it is signed with the trusted key and fits this release.
    std::optional<SignedRelease> acceptRelease(const SlotNames &names);
    bool installRelease(const SlotNames &names);
    bool isInPlace(const release_manifest::FileEntry &file) const;
    std::optional<QString> heldAgainstMoving(const release_manifest::Manifest &manifest) const;
    void reached(update_install::Phase phase) const;
    void refuse(QStringList reason);
    std::optional<SignedRelease> fetchSignedManifest();
    bool stage(update_install::Staging &staging, const SignedRelease &release, int slot);
    bool fetchWhole(const release_manifest::FileEntry &file, const QString &stagedPath);
    std::optional<QByteArray> fetchSmall(const QString &name, qint64 maxBytes) const;

    Setup setup_;
    LogLine log_;
    DownloadProgress progress_;
    Clock clock_;
    QStringList reason_;
    bool refusedAsOlder_ = false;
    ReleasePatches patches_;
};

} // namespace vorbix
