#pragma once

#include "common/download.h"
#include "common/release_manifest.h"
#include "common/release_patch.h"
#include "common/update_install.h"

#include <QString>

#include <optional>

namespace vorbix {

// The patches of the release that an update run installs, as its signed patch list names
// them. A file reaches the staging area through a patch when the file in place is a
// patch's base and the patch is smaller than the file; whatever goes wrong with the list
// or a patch, the run fetches the whole file instead, so a patch never refuses a release.
class ReleasePatches {
public:
    ReleasePatches(QString appFolder, QString updateFolderUrl, DownloadLimits pace);

    // Fetches the list of the accepted release once, at the first file that is not in
    // place; a list that is missing, not signed with key or bound to another manifest
    // holds no patches.
    void fetchList(const update_install::SignedManifest &manifest, quint64 serial,
                   const signature::PublicKey &key);

    // The file of the manifest entry made at stagedPath from the file in place and its
    // patch, checked against the entry; false, with nothing left at stagedPath, when no
    // patch fits or one fails.
    bool stage(const release_manifest::FileEntry &file, const QString &stagedPath,
               const DownloadProgress &progress) const;

private:
    std::optional<release_patch::Patch> patchFor(const release_manifest::FileEntry &file,
                                                 const QString &inPlace) const;
    bool fetchPatch(const release_patch::Patch &patch, const QString &path,
                    const DownloadProgress &progress) const;

    QString appFolder_;
    QString updateFolderUrl_;
    DownloadLimits pace_;
    std::optional<release_patch::PatchList> list_;
};

} // namespace vorbix
