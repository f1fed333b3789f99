#pragma once

#include "common/release_manifest.h"
#include "common/release_patch.h"

#include <QDir>
#include <QString>

#include <map>
#include <stdexcept>

// The publisher's side of the patches of a release (docs/release-manifest.md): the files
// of the last releases kept in the update folder's release-history/, the patches from
// them to each changed file, and their check.
namespace vorbix::publish_patches {

// Patches are made from the same file of each of this many releases before the new one.
inline constexpr int PatchedReleases = 5;

// Something that went wrong while doing what was asked.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps the listed files that folder holds with the manifest's bytes as bases of later
// patches (release-history/files/<SHA-256>), unless they are kept already.
void keepFiles(const QDir &updateFolder, const release_manifest::Manifest &manifest,
               const QDir &folder);

// The manifests published into the update folder before serial, by serial.
std::map<quint64, release_manifest::Manifest> earlierReleases(const QDir &updateFolder,
                                                              quint64 serial);

// Writes, for every file of the manifest, a patch from the same file of each of the last
// PatchedReleases releases whose bytes differ and are kept, when it is smaller than the
// file, and lists them bound to the manifest's exact text.
release_patch::PatchList makePatches(const QDir &updateFolder,
                                     const release_manifest::Manifest &manifest,
                                     const QByteArray &manifestText);

// Removes the kept files that neither a patch of the list nor a patch of the next release
// can start from, and the patches that the list does not name.
void prune(const QDir &updateFolder, const release_patch::PatchList &list);

// The release's signed patch list, each patch checked to apply to its kept base and to
// give a file of the manifest; an empty list when the folder has none.
release_patch::PatchList checkPatches(const QDir &updateFolder,
                                      const release_manifest::Manifest &manifest,
                                      const signature::PublicKey &key);

// What a player of the earlier release fetches of a file of the new one: the patch from
// the player's file when one is listed and smaller, else the whole file; nothing when the
// player has the file already.
struct Download {
    qint64 bytes = 0;
    bool patch = false;
};
std::optional<Download> downloadFor(const release_manifest::Manifest &earlier,
                                    const release_manifest::FileEntry &file,
                                    const release_patch::PatchList &list);

} // namespace vorbix::publish_patches
