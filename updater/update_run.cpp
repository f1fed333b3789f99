/*
 * Carries out one update and writes its log. The signed manifest is fetched and checked against
 * the app folder and the list, then each listed file is downloaded to staging and compared with
 * its manifest entry, and the install step comes last, only if no file failed. Slot numbers tie
 * the list, the manifest entries and the staged files together. Failures travel back as false or
 * an empty optional, and the log tells which file failed but not why.
 */
#include "updater/update_run.h"

#include "common/time_format.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <utility>

namespace vorbix {

namespace {

using release_manifest::FileEntry;
using release_manifest::Manifest;

// The new file's mode: the old file's (or the usual one for a new file), with the
// execute bits that the manifest asks for.
QFileDevice::Permissions modeFor(const QString &target, bool executable) {
    using P = QFileDevice;
    const QFileInfo old(target);
    const P::Permissions mode = old.exists() ? old.permissions()
                                             : P::ReadOwner | P::WriteOwner | P::ReadUser |
                                                   P::WriteUser | P::ReadGroup | P::ReadOther;
    return update_files::withExecuteBits(mode, executable);
}

} // namespace

QString logTimeStamp(const QDateTime &when, const QLocale &locale) {
    // Only an exact midnight loses its time: QTime compares to the millisecond, so 00:00:00.001 is
    // still written with date and time.
    if (when.time() == QTime(0, 0))
        return locale.toString(when.date(), QLocale::ShortFormat);
    return locale.toString(when,
                           locale.dateFormat(QLocale::ShortFormat) + ' ' + longTimeFormat(locale));
}

namespace update_log {
QString started(const QString &stamp) {
    return stamp + QStringLiteral(": Update started");
}
// A listed name comes from the site as it is: it never adds or disguises a line.
QString downloading(const QString &name) {
    return update_files::printableName(name) + QStringLiteral(" downloading");
}
QString downloaded(const QString &name) {
    return update_files::printableName(name) + QStringLiteral(" downloaded");
}
QString failedFile(const QString &name) {
    return QStringLiteral("ERROR: ") + update_files::printableName(name) +
           QStringLiteral(" can not to be downloaded");
}
QString failed(const QString &stamp) {
    return stamp + QStringLiteral(": Update failed");
}
QString succeeded(const QString &stamp) {
    return stamp + QStringLiteral(": Update sucessful");
}
} // namespace update_log

// log and clock are called without a check, so an empty one would throw std::bad_function_call in
// run(). Only setup.reached may be empty.
UpdateRun::UpdateRun(Setup setup, LogLine log, DownloadProgress progress, Clock clock)
    : setup_(std::move(setup))
    , log_(std::move(log))
    , progress_(std::move(progress))
    , clock_(std::move(clock)) {}

bool UpdateRun::run(const SlotNames &names) {
    log_(update_log::started(logTimeStamp(clock_())));
    // A list with only vacant slots stops at any_of: installRelease() isn't called, nothing is
    // fetched and the run counts as succeeded.
    const bool runFailed =
        std::any_of(names.begin(), names.end(), std::not_fn(update_files::isVacant)) &&
        !installRelease(names);
    QFile::remove(setup_.appFolder + update_files::ListFile);
    // The clock is read again, so the closing line carries the time the run ended, not when it
    // started.
    const QString stamp = logTimeStamp(clock_());
    log_(runFailed ? update_log::failed(stamp) : update_log::succeeded(stamp));
    return !runFailed;
}

// Every listed file into the staging area, each with its line; then all in place, or
// the line of the one that could not be put in place.
bool UpdateRun::installRelease(const SlotNames &names) {
    update_install::Staging staging(setup_.appFolder, setup_.reached);
    // If staging can't be opened or the release is refused, release stays empty and the loop still
    // runs, so that every listed name gets its error line.
    const auto release = staging.open() ? acceptRelease(names) : std::nullopt;
    std::vector<update_install::StagedFile> staged;
    bool allStaged = true;
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const QString &name = names[slot];
        if (update_files::isVacant(name))
            continue;
        log_(update_log::downloading(name));
        // An accepted manifest lists exactly this name in this slot.
        const bool fileFailed = !release || !stage(staging, *release->files[slot], slot);
        // One failure is remembered for good. With names in slots 0 and 3 and slot 0 failing, slot
        // 3 is still downloaded and logged, but nothing is installed.
        allStaged = allStaged && !fileFailed;
        log_(fileFailed ? update_log::failedFile(name) : update_log::downloaded(name));
        if (!fileFailed) {
            // The slot is stored with the name because vacant slots are skipped: with names in
            // slots 0 and 3, the second entry here belongs to slot 3, not 1.
            staged.push_back({slot, name});
            reached(update_install::Phase::FileStaged);
        }
    }
    if (!allStaged)
        return false;
    reached(update_install::Phase::AllStaged);
    // release is set here because run() calls this only with at least one name, and without a
    // release that name would have cleared allStaged. A slot in the result is the file that
    // failed, which then has both a "downloaded" and an error line in the log.
    if (const auto failedSlot = staging.install(release->serial, staged)) {
        log_(update_log::failedFile(names[*failedSlot]));
        return false;
    }
    return true;
}

void UpdateRun::reached(update_install::Phase phase) const {
    // The hook is optional, and calling an empty std::function throws.
    if (setup_.reached)
        setup_.reached(phase);
}

std::optional<Manifest> UpdateRun::acceptRelease(const SlotNames &names) {
    const auto manifest = fetchSignedManifest();
    if (!manifest)
        return std::nullopt;
    const auto installed =
        release_manifest::readInstalledSerial(setup_.appFolder + release_manifest::SerialFile);
    if (!installed)
        return std::nullopt;
    const QString versionFile = setup_.appFolder + update_files::VersionFile;
    // A missing file is passed on as no version at all, distinct from whatever text is read out of
    // an existing one.
    const auto version = QFileInfo::exists(versionFile)
                             ? std::optional(update_files::readVersionForUpdater(versionFile))
                             : std::nullopt;
    // A result that tests true is an objection to the release, not an approval.
    if (release_manifest::checkRelease(*manifest, *installed, clock_(), version, names))
        return std::nullopt;
    return manifest;
}

std::optional<Manifest> UpdateRun::fetchSignedManifest() {
    // The key is parsed first, so an unusable one ends the run before any download.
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
    // The signature is checked over the bytes as received, and parse() sees them only afterwards.
    // Parsing first would let unverified data reach the parser.
    if (!text || !signature::verify(*text, *signatureBytes, *key))
        return std::nullopt;
    return release_manifest::parse(*text);
}

std::optional<QByteArray> UpdateRun::fetchSmall(const QString &name, qint64 maxBytes) const {
    DownloadLimits limits = setup_.pace;
    limits.maxBytes = maxBytes;
    return UrlDownloader(limits).fetchBytes(QUrl(setup_.updateFolderUrl + name));
}

// The file waits in the staging area until its size and digest are right, with the mode
// it will have in place.
bool UpdateRun::stage(update_install::Staging &staging, const FileEntry &file, int slot) {
    // Both checks must precede the lines below, which build a URL and a path in the app folder
    // from this name.
    if (!update_files::isInstallableName(file.name) || !staging.canPlace(file.name))
        return false;
    QFile staged(staging.fileOf(slot));
    // NewOnly makes the open fail if the file already exists, so older bytes can't be mixed in.
    if (!staged.open(QIODevice::WriteOnly | QIODevice::NewOnly))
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
    // The byte limit only stops a file that is too long; the count catches a short one, as when
    // 900 of 1000 bytes arrive. flush() comes last so that a failed write of buffered data also
    // fails the file.
    if (!UrlDownloader(limits).fetchInto(QUrl(setup_.updateFolderUrl + file.name), staged,
                                         progress_, hashed) ||
        size != file.size || hash.finish() != file.sha256 || !staged.flush())
        return false;
    staged.close();
    return QFile::setPermissions(staged.fileName(),
                                 modeFor(setup_.appFolder + file.name, file.executable));
}

} // namespace vorbix
