/*
 * Makes, checks and clears away the binary patches that turn files of earlier releases into those
 * of a new one. All state lies in the update folder: keepFiles stores file contents under their
 * hashes, and earlierReleases reads the old manifests from the history folder. makePatches joins
 * the two into patch files and a list, prune deletes what neither that list nor the next release
 * needs, and checkPatches applies each patch of the signed list again. A release's files must be
 * kept before a later makePatches can start from them. Errors that stop the work are thrown as
 * Failure.
 */
#include "tools/publish_patches.h"

#include "common/signature.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <string>

namespace vorbix::publish_patches {

namespace {

using release_manifest::FileEntry;
using release_manifest::Manifest;
using release_patch::Patch;
using release_patch::PatchList;

// Both paths are relative to the update folder, so they go through updateFolder.filePath before
// any file access.
const QString FilesFolder = release_patch::HistoryFolder + QStringLiteral("/files");
const QString PatchesFolder = release_patch::HistoryFolder + QStringLiteral("/patches");

std::string text(const QString &s) {
    return s.toStdString();
}

// The name depends on the content alone, so a file that stays the same over several releases is
// stored once, and a patch's base can be found from its digest.
QString keptFile(const signature::Digest &digest) {
    return FilesFolder + '/' + QString::fromLatin1(signature::toHex(digest));
}

// The size is compared before reading, so an oversized file is never loaded into memory.
QByteArray readWhole(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        throw Failure("cannot read " + text(path));
    return file.readAll();
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// earlier file of that name as it was.
void writeWhole(const QString &path, const QByteArray &content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Failure("cannot write " + text(path) + ": " + text(file.errorString()));
}

// The size is compared first, which spares hashing a file that cannot match.
bool holds(const QString &path, const FileEntry &entry) {
    return QFileInfo(path).isFile() && QFileInfo(path).size() == entry.size &&
           signature::sha256OfFile(path) == entry.sha256;
}

// Larger files are neither kept nor patched. The same limit bounds the reads of bases and results,
// so testing it first keeps readWhole from throwing on a large entry.
bool patchable(const FileEntry &entry) {
    return entry.size <= release_patch::FileMaxBytes;
}

// The entry of that name in an earlier release.
const FileEntry *entryNamed(const Manifest &manifest, const QString &name) {
    // Entries can be empty and are passed over. The pointer returned leads into the manifest, so
    // it holds only as long as that manifest lives unchanged.
    for (const auto &entry : manifest.files) {
        if (entry && entry->name == name)
            return &*entry;
    }
    return nullptr;
}

} // namespace

void keepFiles(const QDir &updateFolder, const Manifest &manifest, const QDir &folder) {
    if (!updateFolder.mkpath(FilesFolder))
        throw Failure("cannot create " + text(updateFolder.filePath(FilesFolder)));
    for (const auto &entry : manifest.files) {
        // An existing file of that name is enough to skip the entry, as the name is the hash of
        // the content.
        if (!entry || !patchable(*entry) ||
            QFileInfo::exists(updateFolder.filePath(keptFile(entry->sha256))))
            continue;
        const QString source = folder.filePath(entry->name);
        // A source that is missing or has other bytes is skipped without an error; makePatches
        // later finds no base for it and makes no patch from it.
        if (holds(source, *entry))
            writeWhole(updateFolder.filePath(keptFile(entry->sha256)),
                       readWhole(source, release_patch::FileMaxBytes));
    }
}

std::map<quint64, Manifest> earlierReleases(const QDir &updateFolder, quint64 serial) {
    // Sorted by serial, so callers walk it from the back to start with the newest release.
    std::map<quint64, Manifest> earlier;
    const QDir history(updateFolder.filePath(release_patch::HistoryFolder));
    for (const QFileInfo &entry : history.entryInfoList({"*.manifest"}, QDir::Files)) {
        const auto old = release_manifest::parse(
            readWhole(entry.filePath(), release_manifest::ManifestMaxBytes));
        // Manifests that do not parse are left out. The limit is exclusive: to include release 9,
        // pass 10.
        if (old && old->serial < serial)
            earlier[old->serial] = *old;
    }
    return earlier;
}

PatchList makePatches(const QDir &updateFolder, const Manifest &manifest,
                      const QByteArray &manifestText) {
    // The hash is taken over the manifest's text as given, so a change of even one byte there
    // makes checkPatches refuse the list.
    PatchList list{manifest.serial, signature::sha256(manifestText), {}};
    const auto earlier = earlierReleases(updateFolder, manifest.serial);
    if (!updateFolder.mkpath(PatchesFolder))
        throw Failure("cannot create " + text(updateFolder.filePath(PatchesFolder)));
    for (const auto &file : manifest.files) {
        if (!file || !patchable(*file))
            continue;
        // Read only once a usable base turns up, then reused for the file's other bases; a file
        // without one is not read here.
        std::optional<QByteArray> result;
        int releases = 0;
        // Every release visited counts, even one that gives no patch: with earlier serials 1 to 8
        // and a limit of 5, only 8 down to 4 are looked at.
        for (auto old = earlier.rbegin(); old != earlier.rend() && releases < PatchedReleases;
             ++old, ++releases) {
            const FileEntry *base = entryNamed(old->second, file->name);
            const QString basePath =
                base ? updateFolder.filePath(keptFile(base->sha256)) : QString();
            // A file that was the same in releases 7 and 6 has one base hash, so the second visit
            // finds its patch already listed.
            const auto listed = [&](const Patch &patch) {
                return base && patch.base == base->sha256 && patch.result == file->sha256;
            };
            // The null test must come first, as the tests after it read base.
            if (!base || base->sha256 == file->sha256 || !patchable(*base) ||
                !QFileInfo::exists(basePath) ||
                std::any_of(list.patches.begin(), list.patches.end(), listed))
                continue;
            if (!result)
                result = readWhole(updateFolder.filePath(file->name), release_patch::FileMaxBytes);
            const auto made =
                release_patch::make(readWhole(basePath, release_patch::FileMaxBytes), *result);
            if (!made)
                throw Failure("cannot make a patch for " + text(file->name));
            if (made->size() >= file->size)
                continue; // the whole file is the cheaper download
            const Patch patch{base->size,   base->sha256, file->size,
                              file->sha256, made->size(), signature::sha256(*made)};
            // Written before it is listed, so the returned list names only patches that are on
            // disk.
            writeWhole(updateFolder.filePath(release_patch::patchFile(patch)), *made);
            list.patches.push_back(patch);
        }
    }
    return list;
}

void prune(const QDir &updateFolder, const PatchList &list) {
    // The bases of the list's patches, which verify applies them to, and the files of the
    // releases that the next publish makes patches from.
    QSet<QString> bases;
    for (const Patch &patch : list.patches)
        bases << keptFile(patch.base);
    // The +1 lets the list's own release count among the kept ones, provided its manifest is
    // already in the history folder. For serial 9 with an unbroken history these are 9 down to 5,
    // the releases that makePatches will visit for serial 10.
    auto releases = earlierReleases(updateFolder, list.serial + 1);
    int kept = 0;
    for (auto release = releases.rbegin(); release != releases.rend() && kept < PatchedReleases;
         ++release, ++kept) {
        for (const auto &entry : release->second.files) {
            if (entry)
                bases << keptFile(entry->sha256);
        }
    }
    QSet<QString> patches;
    for (const Patch &patch : list.patches)
        patches << release_patch::patchFile(patch);
    // Names are compared as folder-relative paths, so patchFile must give paths that begin with
    // PatchesFolder, or the patches still in use would be deleted.
    for (const auto &[folder, keep] : {std::pair{FilesFolder, bases}, {PatchesFolder, patches}}) {
        const QDir files(updateFolder.filePath(folder));
        for (const QString &name : files.entryList(QDir::Files)) {
            if (!keep.contains(folder + '/' + name))
                QFile::remove(files.filePath(name));
        }
    }
}

PatchList checkPatches(const QDir &updateFolder, const Manifest &manifest,
                       const signature::PublicKey &key) {
    const QString listPath = updateFolder.filePath(release_patch::listFile(manifest.serial));
    // A release without a list is no error; its list is empty and carries no manifest hash.
    if (!QFileInfo::exists(listPath))
        return {manifest.serial, {}, {}};
    const QByteArray listText = readWhole(listPath, release_patch::ListMaxBytes);
    const auto signatureBytes = signature::parseSignature(
        readWhole(updateFolder.filePath(release_patch::signatureFile(manifest.serial)),
                  release_manifest::SignatureMaxBytes));
    // The signature covers the raw bytes of the list, so it is checked before they are parsed.
    if (!signatureBytes || !signature::verify(listText, *signatureBytes, key))
        throw Failure(text(release_patch::listFile(manifest.serial)) +
                      " is not signed with the key of the manifest");
    const auto list = release_patch::parse(listText);
    const QByteArray manifestText = readWhole(updateFolder.filePath(release_manifest::ManifestFile),
                                              release_manifest::ManifestMaxBytes);
    // Serial and hash must both match, which ties the list to the manifest file now in the update
    // folder.
    if (!list || list->serial != manifest.serial ||
        list->manifest != signature::sha256(manifestText))
        throw Failure(text(release_patch::listFile(manifest.serial)) +
                      " is malformed or belongs to another manifest");
    for (const Patch &patch : list->patches) {
        const QString name = release_patch::patchFile(patch);
        // The result must be a file of this release by hash and by size; its name plays no part.
        const bool listed =
            std::any_of(manifest.files.begin(), manifest.files.end(), [&patch](const auto &entry) {
                return entry && entry->sha256 == patch.result && entry->size == patch.resultSize;
            });
        const QString basePath = updateFolder.filePath(keptFile(patch.base));
        const QByteArray bytes =
            readWhole(updateFolder.filePath(name), release_patch::FileMaxBytes);
        if (!listed || bytes.size() != patch.patchSize || signature::sha256(bytes) != patch.patch)
            throw Failure(text(name) + " is not the patch that the list names");
        if (!QFileInfo::exists(basePath))
            throw Failure(text(name) + ": its base is not kept in " +
                          text(updateFolder.filePath(FilesFolder)));
        const QByteArray base = readWhole(basePath, release_patch::FileMaxBytes);
        QByteArray result;
        QBuffer out(&result);
        out.open(QIODevice::WriteOnly);
        // The order matters: the base is checked before the patch is applied to it, and result is
        // filled by apply through the buffer, so its hash means something only afterwards.
        if (base.size() != patch.baseSize || signature::sha256(base) != patch.base ||
            !release_patch::apply(base, bytes, patch.resultSize, out) ||
            signature::sha256(result) != patch.result)
            throw Failure(text(name) + " does not give the listed file from its base");
    }
    return *list;
}

std::optional<Download> downloadFor(const Manifest &earlier, const FileEntry &file,
                                    const PatchList &list) {
    // Files are matched by name, so one that was renamed counts as new and is fetched whole.
    const FileEntry *had = entryNamed(earlier, file.name);
    if (had && *had == file)
        return std::nullopt;
    // Starts from the whole file and takes a patch only when it is strictly smaller: for a
    // 900-byte file with fitting patches of 300 and 200 bytes the answer is 200, while a 900-byte
    // patch would lose to the file.
    Download download{file.size, false};
    for (const Patch &patch : list.patches) {
        if (had && patch.base == had->sha256 && patch.baseSize == had->size &&
            patch.result == file.sha256 && patch.patchSize < download.bytes)
            download = {patch.patchSize, true};
    }
    return download;
}

} // namespace vorbix::publish_patches
