#pragma once

// A signed release as a test's site publishes it: the manifest written out line by line
// (as docs/release-manifest.md describes it, not by the code under test), its signature
// and the files it lists.

#include "common/signature.h"
#include "tests/support/test_http_server.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace vorbix::test {

struct ReleaseFile {
    QByteArray name;
    QByteArray bytes;
    bool executable = false;
};

struct PublishedRelease {
    QByteArray version = "1.8.4";
    int serial = 6;
    QByteArray expires = {};               // no expiry line when empty
    std::map<int, ReleaseFile> files = {}; // by slot; the other slots are vacant
};

QByteArray manifestText(const PublishedRelease &release);

// Serves release.manifest, release.manifest.sig (signed with key) and every listed
// file below updateFolder ("/serverstatus/update/").
void serveSignedRelease(TestHttpServer &server, const QByteArray &updateFolder,
                        const PublishedRelease &release, const signature::SigningKey &key);

// A patch of a release: the bytes of the patch file, listed as turning base into result.
struct PublishedPatch {
    QByteArray base;
    QByteArray result;
    QByteArray bytes;
    qint64 listedSize = -1; // the size that the list gives; -1: that of bytes
};

// "release-history/patches/<SHA-256 of base>-<SHA-256 of result>.zst"
QByteArray patchPath(const PublishedPatch &patch);

// The release's patch list, written out line by line, bound to manifestText(release).
QByteArray patchListText(const PublishedRelease &release,
                         const std::vector<PublishedPatch> &patches);

// Serves the patch list of release (release-history/<serial>.patches), its signature
// (signed with key) and every patch below updateFolder.
void servePatches(TestHttpServer &server, const QByteArray &updateFolder,
                  const PublishedRelease &release, const std::vector<PublishedPatch> &patches,
                  const signature::SigningKey &key);

// The patch that zstd's own command line makes (zstd -19 --patch-from=base result).
QByteArray zstdPatch(const QByteArray &base, const QByteArray &result);

// A stand-in for the release's client in a release folder: it answers --version, as the
// real one does, with the version that the release tool then publishes.
void writeFakeClient(const QString &folder, const QByteArray &version);

} // namespace vorbix::test
