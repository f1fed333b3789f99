#include "updater/update_run.h"

#include "common/ini_file.h"
#include "common/time_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>
#include <utility>

namespace vorbix {

namespace {

using release_manifest::FileEntry;
using release_manifest::Manifest;

// The new file's mode: the old file's (or the usual one for a new file), with the
// execute bits that the manifest asks for wherever the file is readable.
QFileDevice::Permissions modeFor(const QString &target, bool executable) {
    using P = QFileDevice;
    const QFileInfo old(target);
    P::Permissions mode = old.exists() ? old.permissions()
                                       : P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
    mode &=
        P::ReadOwner | P::WriteOwner | P::ReadGroup | P::WriteGroup | P::ReadOther | P::WriteOther;
    if (executable) {
        for (const auto &[read, execute] : {std::pair{P::ReadOwner, P::ExeOwner},
                                            {P::ReadGroup, P::ExeGroup},
                                            {P::ReadOther, P::ExeOther}}) {
            if (mode & read)
                mode |= execute;
        }
    }
    return mode;
}

bool replaceFile(const QString &staged, const QString &target) {
    std::error_code error;
    std::filesystem::rename(staged.toStdU16String(), target.toStdU16String(), error);
    return !error;
}

} // namespace

QString logTimeStamp(const QDateTime &when, const QLocale &locale) {
    if (when.time() == QTime(0, 0))
        return locale.toString(when.date(), QLocale::ShortFormat);
    return locale.toString(when,
                           locale.dateFormat(QLocale::ShortFormat) + ' ' + longTimeFormat(locale));
}

namespace update_log {
QString started(const QString &stamp) {
    return stamp + QStringLiteral(": Update started");
}
QString downloading(const QString &name) {
    return name + QStringLiteral(" downloading");
}
QString downloaded(const QString &name) {
    return name + QStringLiteral(" downloaded");
}
QString failedFile(const QString &name) {
    return QStringLiteral("ERROR: ") + name + QStringLiteral(" can not to be downloaded");
}
QString failed(const QString &stamp) {
    return stamp + QStringLiteral(": Update failed");
}
QString succeeded(const QString &stamp) {
    return stamp + QStringLiteral(": Update sucessful");
}
} // namespace update_log

UpdateRun::UpdateRun(Setup setup, LogLine log, DownloadProgress progress, Clock clock)
    : setup_(std::move(setup))
    , log_(std::move(log))
    , progress_(std::move(progress))
    , clock_(std::move(clock)) {}

bool UpdateRun::run(const SlotNames &names) {
    log_(update_log::started(logTimeStamp(clock_())));
    const auto release = acceptRelease(names);
    bool runFailed = !release;
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const QString &name = names[slot];
        if (update_files::isVacant(name))
            continue;
        log_(update_log::downloading(name));
        // An accepted manifest lists exactly this name in this slot.
        const bool fileFailed = !release || !install(*release->files[slot]);
        runFailed = runFailed || fileFailed;
        log_(fileFailed ? update_log::failedFile(name) : update_log::downloaded(name));
    }
    QFile::remove(setup_.appFolder + update_files::ListFile);
    const QString stamp = logTimeStamp(clock_());
    log_(runFailed ? update_log::failed(stamp) : update_log::succeeded(stamp));
    return !runFailed;
}

std::optional<Manifest> UpdateRun::acceptRelease(const SlotNames &names) {
    const auto manifest = fetchSignedManifest();
    if (!manifest)
        return std::nullopt;
    const auto installed =
        release_manifest::readInstalledSerial(setup_.appFolder + release_manifest::SerialFile);
    if (!installed)
        return std::nullopt;
    const QString version =
        update_files::readVersionForUpdater(setup_.appFolder + update_files::VersionFile);
    if (release_manifest::checkRelease(*manifest, *installed, clock_(), version, names))
        return std::nullopt;
    if (manifest->serial > *installed)
        unrecordedSerial_ = manifest->serial;
    return manifest;
}

// Once, before the first file of the release replaces an old one: from then on no
// older release is taken. A serial that cannot be recorded replaces nothing.
bool UpdateRun::recordSerial() {
    if (!unrecordedSerial_)
        return true;
    try {
        release_manifest::writeInstalledSerial(setup_.appFolder + release_manifest::SerialFile,
                                               *unrecordedSerial_);
    } catch (const IniWriteError &) {
        return false;
    }
    unrecordedSerial_.reset();
    return true;
}

std::optional<Manifest> UpdateRun::fetchSignedManifest() {
    const auto key = signature::parsePublicKey(setup_.publicKey);
    if (!key)
        return std::nullopt;
    const auto signatureText =
        fetchSmall(release_manifest::SignatureFile, release_manifest::SignatureMaxBytes);
    const auto signatureBytes =
        signatureText ? signature::parseSignature(*signatureText) : std::nullopt;
    if (!signatureBytes)
        return std::nullopt;
    const auto text =
        fetchSmall(release_manifest::ManifestFile, release_manifest::ManifestMaxBytes);
    if (!text || !signature::verify(*text, *signatureBytes, *key))
        return std::nullopt;
    return release_manifest::parse(*text);
}

std::optional<QByteArray> UpdateRun::fetchSmall(const QString &name, qint64 maxBytes) const {
    DownloadLimits limits = setup_.pace;
    limits.maxBytes = maxBytes;
    return UrlDownloader(limits).fetchBytes(QUrl(setup_.updateFolderUrl + name));
}

// The file waits beside its target under a name of its own until its size and digest
// are right; only then does it take the target's place in one rename.
bool UpdateRun::install(const FileEntry &file) {
    if (!update_files::isSafeName(file.name))
        return false;
    const QString target = setup_.appFolder + file.name;
    const QFileInfo targetInfo(target);
    QTemporaryFile staged(
        targetInfo.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(targetInfo.fileName())));
    if (!staged.open()) // also when the name's folder does not exist
        return false;
    // Hashed as it arrives: the pieces are exactly the bytes of the staged file.
    signature::Sha256 hash;
    qint64 size = 0;
    const auto hashed = [&hash, &size](const char *bytes, qint64 count) {
        hash.add(bytes, count);
        size += count;
    };
    DownloadLimits limits = setup_.pace;
    limits.maxBytes = file.size;
    if (!UrlDownloader(limits).fetchInto(QUrl(setup_.updateFolderUrl + file.name), staged,
                                         progress_, hashed) ||
        size != file.size || hash.finish() != file.sha256 || !staged.flush())
        return false;
    staged.close();
    if (!QFile::setPermissions(staged.fileName(), modeFor(target, file.executable)) ||
        !recordSerial() || !replaceFile(staged.fileName(), target))
        return false;
    staged.setAutoRemove(false);
    return true;
}

} // namespace vorbix
