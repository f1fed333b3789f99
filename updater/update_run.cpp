#include "updater/update_run.h"

#include "common/time_format.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace vorbix {

namespace {

// Far above what eighteen names can need; a larger answer is not ours.
constexpr qint64 SumsSizeLimit = 64 * 1024;
constexpr qint64 SignatureSizeLimit = 1024;

std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    return file.readAll();
}

// A replaced program must stay runnable: the new file takes the old one's mode.
void keepPermissions(const QString &staged, const QString &target) {
    const QFileInfo old(target);
    QFile::setPermissions(staged, old.exists()
                                      ? old.permissions()
                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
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
    bool runFailed = false;
    for (const QString &name : names) {
        if (update_files::isVacant(name))
            continue;
        log_(update_log::downloading(name));
        const bool fileFailed = !install(name);
        runFailed = runFailed || fileFailed;
        log_(fileFailed ? update_log::failedFile(name) : update_log::downloaded(name));
    }
    QFile::remove(setup_.appFolder + update_files::ListFile);
    const QString stamp = logTimeStamp(clock_());
    log_(runFailed ? update_log::failed(stamp) : update_log::succeeded(stamp));
    return !runFailed;
}

bool UpdateRun::install(const QString &name) {
    if (!update_files::isSafeName(name))
        return false;
    const auto &digests = releaseDigests();
    if (!digests)
        return false;
    const auto listed = digests->find(name);
    return listed != digests->end() && installVerified(name, listed->second);
}

// The file waits beside its target under a name of its own until its digest is
// right; only then does it take the target's place in one rename.
bool UpdateRun::installVerified(const QString &name, const signature::Digest &digest) {
    const QString target = setup_.appFolder + name;
    const QFileInfo targetInfo(target);
    QTemporaryFile staged(
        targetInfo.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(targetInfo.fileName())));
    if (!staged.open()) // also when the name's folder does not exist
        return false;
    staged.close();
    // Hashed as it arrives: the pieces are exactly the bytes of the staged file.
    signature::Sha256 hash;
    const auto hashed = [&hash](const char *bytes, qint64 size) {
        hash.add(bytes, size);
    };
    if (!downloader_.fetch(QUrl(setup_.updateFolderUrl + name), staged.fileName(), progress_,
                           hashed) ||
        hash.finish() != digest)
        return false;
    keepPermissions(staged.fileName(), target);
    if (!replaceFile(staged.fileName(), target))
        return false;
    staged.setAutoRemove(false);
    return true;
}

const std::optional<signature::Digests> &UpdateRun::releaseDigests() {
    if (!digests_)
        digests_ = fetchReleaseDigests();
    return *digests_;
}

std::optional<signature::Digests> UpdateRun::fetchReleaseDigests() {
    const auto key = signature::parsePublicKey(setup_.publicKey);
    if (!key)
        return std::nullopt;
    QTemporaryDir place;
    if (!place.isValid())
        return std::nullopt;
    const QString sumsPath = place.filePath(signature::SumsFile);
    const QString signaturePath = place.filePath(signature::SumsSignatureFile);
    if (!downloader_.fetch(QUrl(setup_.updateFolderUrl + signature::SumsFile), sumsPath) ||
        !downloader_.fetch(QUrl(setup_.updateFolderUrl + signature::SumsSignatureFile),
                           signaturePath))
        return std::nullopt;
    const auto sums = readSmallFile(sumsPath, SumsSizeLimit);
    const auto signatureText = readSmallFile(signaturePath, SignatureSizeLimit);
    if (!sums || !signatureText)
        return std::nullopt;
    const auto signatureBytes = signature::parseSignature(*signatureText);
    if (!signatureBytes || !signature::verify(*sums, *signatureBytes, *key))
        return std::nullopt;
    return signature::parseSums(*sums);
}

} // namespace vorbix
