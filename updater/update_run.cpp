#include "updater/update_run.h"

#include "common/file_rules.h"
#include "common/ini_file.h"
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

// The log's lines in their order, of which the "downloaded" lines of staged files wait
// for the verdict of putting them in place; every line after a waiting one waits too.
class HeldLines {
public:
    explicit HeldLines(const UpdateRun::LogLine &log)
        : log_(log) {}
    ~HeldLines() { release(std::nullopt); }
    HeldLines(const HeldLines &) = delete;
    HeldLines &operator=(const HeldLines &) = delete;

    void say(const QString &line) {
        if (waiting_.empty())
            log_(line);
        else
            waiting_.push_back({line, {}});
    }
    void hold(int slot, const QString &name) { waiting_.push_back({QString(), Held{slot, name}}); }
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }

    // The waiting lines go out; the file of failedSlot could not be put in place.
    void release(std::optional<int> failedSlot) {
        for (const auto &[line, held] : waiting_) {
            if (!held)
                log_(line);
            else
                log_(held->slot == failedSlot ? update_log::failedFile(held->name)
                                              : update_log::downloaded(held->name));
        }
        waiting_.clear();
    }

private:
    struct Held {
        int slot;
        QString name;
    };
    const UpdateRun::LogLine &log_;
    std::vector<std::pair<QString, std::optional<Held>>> waiting_;
    bool failed_ = false;
};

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
QStringList keyMissing() {
    return {QStringLiteral("V site.ini chybí klíč UpdatePublicKey."),
            QStringLiteral("site.ini has no UpdatePublicKey.")};
}
QStringList keyMalformed() {
    return {QStringLiteral("Klíč UpdatePublicKey v site.ini není 64 hex. číslic."),
            QStringLiteral("UpdatePublicKey in site.ini is not 64 hex digits.")};
}
QStringList locked() {
    return {QStringLiteral("Složku právě aktualizuje jiný program."),
            QStringLiteral("Another program is updating this folder.")};
}
QStringList stagingUnusable() {
    return {QStringLiteral("Složku .vorbix-staging nelze připravit."),
            QStringLiteral("The staging folder .vorbix-staging cannot be prepared.")};
}
QStringList journalUnwritten() {
    return {QStringLiteral("Záznam aktualizace nelze zapsat (plný disk?)."),
            QStringLiteral("The update's journal cannot be written (disk full?).")};
}
QStringList serialUnwritten() {
    return {QStringLiteral("Soubor release.dat nelze zapsat."),
            QStringLiteral("release.dat cannot be written.")};
}
QStringList manifestUnreachable() {
    return {QStringLiteral("Podepsaný seznam vydání nelze stáhnout."),
            QStringLiteral("The signed release manifest cannot be downloaded.")};
}
QStringList signatureWrong() {
    return {QStringLiteral("Podpis vydání nesouhlasí s klíčem UpdatePublicKey."),
            QStringLiteral("The release's signature does not match UpdatePublicKey.")};
}
QStringList manifestMalformed() {
    return {QStringLiteral("Podepsaný seznam vydání je poškozený."),
            QStringLiteral("The signed release manifest is malformed.")};
}
QStringList olderRelease(const QString &version, quint64 serial, quint64 installed) {
    return {QStringLiteral("Vydání %1 (serial %2) je starší než nainstalované (serial %3).")
                .arg(version)
                .arg(serial)
                .arg(installed),
            QStringLiteral("Release %1 (serial %2) is older than the installed one (serial %3).")
                .arg(version)
                .arg(serial)
                .arg(installed)};
}
QStringList expired(const QString &version) {
    return {QStringLiteral("Platnost vydání %1 vypršela.").arg(version),
            QStringLiteral("Release %1 has expired.").arg(version)};
}
QStringList otherVersion() {
    return {QStringLiteral("version.inf neodpovídá podepsanému vydání."),
            QStringLiteral("version.inf does not match the signed release.")};
}
QStringList otherList() {
    return {QStringLiteral("list.inf neodpovídá podepsanému vydání."),
            QStringLiteral("list.inf does not match the signed release.")};
}
QStringList heldFile(const QString &name) {
    const QString printable = update_files::printableName(name);
    return {
        QStringLiteral("Soubor %1 používá běžící program, zatím ho nelze nahradit.").arg(printable),
        QStringLiteral("%1 is in use by a running program and cannot be replaced yet.")
            .arg(printable)};
}
} // namespace update_log

UpdateRun::UpdateRun(Setup setup, LogLine log, DownloadProgress progress, Clock clock)
    : setup_(std::move(setup))
    , log_(std::move(log))
    , progress_(std::move(progress))
    , clock_(std::move(clock))
    , patches_(setup_.appFolder, setup_.updateFolderUrl, setup_.pace) {}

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

// Every listed file into the staging area (or found in place already), each with its
// lines; then all in place. A staged file's "downloaded" line waits until the files are
// in place (the lines after it wait behind it), so that a file that cannot be put in
// place has its ERROR line instead.
bool UpdateRun::installRelease(const SlotNames &names) {
    update_install::Staging staging(setup_.appFolder, setup_.reached);
    const auto problem = staging.open();
    if (problem)
        reason_ = *problem == update_install::Problem::Locked ? update_log::locked()
                                                              : update_log::stagingUnusable();
    auto release = problem ? std::nullopt : acceptRelease(names);
    if (release) {
        if (const auto held = heldAgainstMoving(release->manifest)) {
            reason_ = update_log::heldFile(*held);
            release.reset();
        }
    }
    std::vector<update_install::StagedFile> staged;
    HeldLines lines(log_);
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const QString &name = names[slot];
        if (update_files::isVacant(name))
            continue;
        lines.say(update_log::downloading(name));
        // An accepted manifest lists exactly this name in this slot; a name the updater
        // does not install is refused before anything looks at the file it names.
        const auto *file = release && update_files::isInstallableName(name)
                               ? &*release->manifest.files[slot]
                               : nullptr;
        if (file && isInPlace(*file)) {
            lines.say(update_log::downloaded(name));
        } else if (file && stage(staging, *release, slot)) {
            lines.hold(slot, name);
            staged.push_back({slot, name});
            reached(update_install::Phase::FileStaged);
        } else {
            lines.say(update_log::failedFile(name));
            lines.fail();
        }
    }
    if (lines.failed())
        return false;
    reached(update_install::Phase::AllStaged);
    const auto failedSlot = staging.install(release->signedText, release->manifest.serial, staged);
    lines.release(failedSlot);
    if (!failedSlot) {
        QFile::remove(setup_.appFolder + update_files::RefusedFile);
        return true;
    }
    if (staging.problem() == update_install::Problem::JournalUnwritten)
        reason_ = update_log::journalUnwritten();
    else if (staging.problem() == update_install::Problem::SerialUnwritten)
        reason_ = update_log::serialUnwritten();
    return false;
}

// The file of that name already holds the manifest's bytes and mode: a plain file,
// never a link, which could change under the run.
bool UpdateRun::isInPlace(const FileEntry &file) const {
    const QString path = setup_.appFolder + file.name;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != file.size ||
        !file_rules::hasExecuteBit(info, file.executable))
        return false;
    const auto digest = signature::sha256OfFile(path);
    return digest && *digest == file.sha256;
}

// A file that a program holds against moving cannot be replaced (Windows): its release
// waits until that program lets it go, unless the file holds the release's bytes already.
// A running program's own files are moved aside as any other.
std::optional<QString> UpdateRun::heldAgainstMoving(const Manifest &manifest) const {
    for (const auto &file : manifest.files) {
        if (file && update_files::isInstallableName(file->name) &&
            file_rules::isHeldAgainstMoving(setup_.appFolder + file->name) && !isInPlace(*file))
            return file->name;
    }
    return std::nullopt;
}

void UpdateRun::reached(update_install::Phase phase) const {
    // The hook is optional, and calling an empty std::function throws.
    if (setup_.reached)
        setup_.reached(phase);
}

// The site's release as the client found it goes into refused.dat, so that the client
// offers it again only once the site publishes another one.
void UpdateRun::refuse(QStringList reason) {
    reason_ = std::move(reason);
    const QString versionFile = setup_.appFolder + update_files::VersionFile;
    if (!QFileInfo::exists(versionFile))
        return;
    try {
        update_files::writeRefusedRelease(setup_.appFolder + update_files::RefusedFile,
                                          update_files::readSiteRelease(versionFile));
    } catch (const IniWriteError &) {
        // The refusal stands; the client only offers the release once more.
    }
}

std::optional<UpdateRun::SignedRelease> UpdateRun::acceptRelease(const SlotNames &names) {
    const auto release = fetchSignedManifest();
    if (!release)
        return std::nullopt;
    const Manifest &manifest = release->manifest;
    const quint64 installed = release_manifest::installedSerial(
        setup_.appFolder + release_manifest::SerialFile, setup_.builtSerial);
    const QString versionFile = setup_.appFolder + update_files::VersionFile;
    const auto version = QFileInfo::exists(versionFile)
                             ? std::optional(update_files::readVersionForUpdater(versionFile))
                             : std::nullopt;
    const auto mismatch =
        release_manifest::checkRelease(manifest, installed, clock_(), version, names);
    if (!mismatch)
        return release;
    using release_manifest::Mismatch;
    switch (*mismatch) {
    case Mismatch::OlderSerial:
        refusedAsOlder_ = true;
        refuse(update_log::olderRelease(manifest.version, manifest.serial, installed));
        break;
    case Mismatch::Expired:
        refuse(update_log::expired(manifest.version));
        break;
    case Mismatch::OtherVersion:
        refuse(update_log::otherVersion());
        break;
    case Mismatch::OtherList:
        refuse(update_log::otherList());
        break;
    }
    return std::nullopt;
}

std::optional<UpdateRun::SignedRelease> UpdateRun::fetchSignedManifest() {
    const auto key = signature::parsePublicKey(setup_.publicKey);
    if (!key) {
        reason_ =
            setup_.publicKey.isEmpty() ? update_log::keyMissing() : update_log::keyMalformed();
        return std::nullopt;
    }
    const auto signatureText =
        fetchSmall(release_manifest::SignatureFile, release_manifest::SignatureMaxBytes);
    const auto text = signatureText ? fetchSmall(release_manifest::ManifestFile,
                                                 release_manifest::ManifestMaxBytes)
                                    : std::nullopt;
    if (!text) {
        reason_ = update_log::manifestUnreachable();
        return std::nullopt;
    }
    const auto signatureBytes = signature::parseSignature(*signatureText);
    if (!signatureBytes || !signature::verify(*text, *signatureBytes, *key)) {
        refuse(update_log::signatureWrong());
        return std::nullopt;
    }
    const auto manifest = release_manifest::parse(*text);
    if (!manifest) {
        refuse(update_log::manifestMalformed());
        return std::nullopt;
    }
    return SignedRelease{{*text, *signatureText}, *manifest};
}

std::optional<QByteArray> UpdateRun::fetchSmall(const QString &name, qint64 maxBytes) const {
    DownloadLimits limits = setup_.pace;
    limits.maxBytes = maxBytes;
    return UrlDownloader(limits).fetchBytes(QUrl(setup_.updateFolderUrl + name));
}

// The file waits in the staging area until its size and digest are right, with the mode
// it will have in place. It comes through a patch of the release where one fits the file
// in place, else whole.
bool UpdateRun::stage(update_install::Staging &staging, const SignedRelease &release, int slot) {
    const FileEntry &file = *release.manifest.files[slot];
    if (!staging.canPlace(file.name))
        return false;
    // The key verified the manifest already.
    patches_.fetchList(release.signedText, release.manifest.serial,
                       *signature::parsePublicKey(setup_.publicKey));
    const QString staged = staging.fileOf(slot);
    if (!patches_.stage(file, staged, progress_) && !fetchWhole(file, staged))
        return false;
    return QFile::setPermissions(staged, modeFor(setup_.appFolder + file.name, file.executable));
}

bool UpdateRun::fetchWhole(const FileEntry &file, const QString &stagedPath) {
    return fetchExactFile(QUrl(setup_.updateFolderUrl + file.name), stagedPath, file.size,
                          file.sha256, setup_.pace, progress_);
}

} // namespace vorbix
