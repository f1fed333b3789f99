#include "updater/release_patches.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace vorbix {

namespace {

using release_manifest::FileEntry;
using release_patch::Patch;

// The whole file read through a mapping, so that a base or a patch costs no heap; the
// mapping lives as long as this object.
class MappedFile {
public:
    explicit MappedFile(const QString &path)
        : file_(path) {
        if (!file_.open(QIODevice::ReadOnly))
            return;
        if (file_.size() == 0) {
            mapped_ = true;
            return;
        }
        bytes_ = file_.map(0, file_.size());
        mapped_ = bytes_ != nullptr;
    }
    bool ok() const { return mapped_; }
    QByteArrayView bytes() const {
        return {reinterpret_cast<const char *>(bytes_), bytes_ ? file_.size() : 0};
    }

private:
    QFile file_;
    uchar *bytes_ = nullptr;
    bool mapped_ = false;
};

std::optional<signature::Digest> digestOf(QByteArrayView bytes) {
    signature::Sha256 hash;
    hash.add(bytes.data(), bytes.size());
    return hash.finish();
}

} // namespace

ReleasePatches::ReleasePatches(QString appFolder, QString updateFolderUrl, DownloadLimits pace)
    : appFolder_(std::move(appFolder))
    , updateFolderUrl_(std::move(updateFolderUrl))
    , pace_(pace) {}

void ReleasePatches::fetchList(const update_install::SignedManifest &manifest, quint64 serial,
                               const signature::PublicKey &key) {
    if (list_)
        return;
    list_ = release_patch::PatchList{};
    const auto fetch = [this](const QString &name, qint64 maxBytes) {
        DownloadLimits limits = pace_;
        limits.maxBytes = maxBytes;
        return UrlDownloader(limits).fetchBytes(QUrl(updateFolderUrl_ + name));
    };
    const auto signatureText =
        fetch(release_patch::signatureFile(serial), release_manifest::SignatureMaxBytes);
    const auto text = signatureText
                          ? fetch(release_patch::listFile(serial), release_patch::ListMaxBytes)
                          : std::nullopt;
    const auto signatureBytes =
        signatureText ? signature::parseSignature(*signatureText) : std::nullopt;
    if (!text || !signatureBytes || !signature::verify(*text, *signatureBytes, key))
        return;
    const auto list = release_patch::parse(*text);
    if (list && list->serial == serial && list->manifest == signature::sha256(manifest.text))
        list_ = *list;
}

// The smallest patch from the file in place (a plain file, not a link) to the entry, when
// it is smaller than the entry itself. Patches from earlier releases may start from files of
// the same size: each is taken only when its base is the file's digest.
std::optional<Patch> ReleasePatches::patchFor(const FileEntry &file, const QString &inPlace) const {
    const QFileInfo info(inPlace);
    if (!list_ || info.isSymLink() || !info.isFile())
        return std::nullopt;
    std::optional<signature::Digest> digest;
    std::optional<Patch> best;
    for (const Patch &patch : list_->patches) {
        if (patch.resultSize != file.size || patch.result != file.sha256 ||
            patch.baseSize != info.size() ||
            patch.patchSize >= (best ? best->patchSize : file.size))
            continue;
        if (!digest)
            digest = signature::sha256OfFile(inPlace);
        if (digest == patch.base)
            best = patch;
    }
    return best;
}

// The patch at path, of its listed size and digest.
bool ReleasePatches::fetchPatch(const Patch &patch, const QString &path,
                                const DownloadProgress &progress) const {
    return fetchExactFile(QUrl(updateFolderUrl_ + release_patch::patchFile(patch)), path,
                          patch.patchSize, patch.patch, pace_, progress);
}

bool ReleasePatches::stage(const FileEntry &file, const QString &stagedPath,
                           const DownloadProgress &progress) const {
    const QString inPlace = appFolder_ + file.name;
    const auto patch = patchFor(file, inPlace);
    if (!patch)
        return false;
    const QString patchPath = stagedPath + QStringLiteral(".patch");
    bool staged = false;
    if (fetchPatch(*patch, patchPath, progress)) {
        const MappedFile base(inPlace);
        const MappedFile patchBytes(patchPath);
        QFile out(stagedPath);
        signature::Sha256 hash;
        const auto hashed = [&hash](const char *bytes, qint64 count) {
            hash.add(bytes, count);
        };
        // The base is hashed again as mapped: the bytes the patch is applied to are the
        // listed ones, whatever changed the file since it was looked at.
        staged = base.ok() && patchBytes.ok() && digestOf(base.bytes()) == patch->base &&
                 out.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                 release_patch::apply(base.bytes(), patchBytes.bytes(), file.size, out, hashed) &&
                 hash.finish() == file.sha256 && out.flush();
    }
    QFile::remove(patchPath);
    if (!staged)
        QFile::remove(stagedPath);
    return staged;
}

} // namespace vorbix
