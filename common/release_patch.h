#pragma once

#include "common/signature.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Binary patches of a release (format: docs/release-manifest.md). A patch turns the bytes
// of a file that a player has (its base) into the bytes that the release lists (its
// result): a zstd frame compressed with the base as its prefix. The patches of a release
// are listed in a signed list of their own beside the release manifest, bound to it by
// its SHA-256, so that updaters that know no patches read the manifest as before.
namespace vorbix::release_patch {

// Inside the update folder, below the folder that no release may list a file in.
inline const QString HistoryFolder = QStringLiteral("release-history");
// Holds a release's patch lines many times over; a larger list is not ours.
inline constexpr qint64 ListMaxBytes = 32 * 1024;
// The largest base or result a patch is made for: a patch is applied with its base and a
// window of about the same size in memory.
inline constexpr qint64 FileMaxBytes = qint64(256) << 20;

struct Patch {
    qint64 baseSize = 0;
    signature::Digest base{};
    qint64 resultSize = 0;
    signature::Digest result{};
    qint64 patchSize = 0;
    signature::Digest patch{};
    bool operator==(const Patch &) const = default;
};

struct PatchList {
    quint64 serial = 0;
    signature::Digest manifest{}; // SHA-256 of the exact bytes of release.manifest
    std::vector<Patch> patches;
    bool operator==(const PatchList &) const = default;
};

// The exact text that is signed; parse(format(l)) == l for every valid list.
QByteArray format(const PatchList &list);
// Strict, as the release manifest: the lines in their order, nothing else.
std::optional<PatchList> parse(const QByteArray &text);

// Where the update folder holds a release's patch list, its signature and a patch.
QString listFile(quint64 serial);
QString signatureFile(quint64 serial);
QString patchFile(const Patch &patch);

// The zstd window log for a patch between files of these sizes, both for making it and as
// the most that applying it allows: the window covers the larger file, and no more.
int windowLog(qint64 baseSize, qint64 resultSize);

// The patch from base to result; nothing when either is larger than FileMaxBytes or the
// library fails.
std::optional<QByteArray> make(const QByteArray &base, const QByteArray &result);

// Applies a patch to base, writing the result to out in pieces (each also handed to
// written) with memory bounded by the window that the sizes allow. True only when the
// patch is one well-formed frame whose result has exactly resultSize bytes.
bool apply(QByteArrayView base, QByteArrayView patch, qint64 resultSize, QIODevice &out,
           const std::function<void(const char *bytes, qint64 size)> &written = {});

} // namespace vorbix::release_patch
