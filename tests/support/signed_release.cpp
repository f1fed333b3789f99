/*
 * Builds the bytes of a published release and puts them on the test's HTTP server: manifest,
 * signature and files, then the patch list with its own signature and patches. The texts are
 * computed from the structs on each call, and the patch list carries the hash of the manifest
 * text. The same release must therefore go to both serving functions, or the list will not match
 * the manifest served. The helpers that work on disk throw std::runtime_error when a step fails.
 */
#include "tests/support/signed_release.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace vorbix::test {

QByteArray manifestText(const PublishedRelease &release) {
    QByteArray text = "Vorbix release manifest 1\nversion=" + release.version +
                      "\nserial=" + QByteArray::number(release.serial) + '\n';
    if (!release.expires.isEmpty())
        text += "expires=" + release.expires + '\n';
    // Slots 0 to 17 each get a line, vacant ones "N/A". A file under a key outside that range gets
    // no line here, though serveSignedRelease still serves its bytes.
    for (int slot = 0; slot < 18; ++slot) {
        text += "file" + QByteArray::number(slot) + '=';
        const auto file = release.files.find(slot);
        if (file == release.files.end()) {
            text += "N/A\n";
            continue;
        }
        const ReleaseFile &listed = file->second;
        // An executable of 3 bytes named Vorbix in slot 0 gives "file0=x 3 <hash in hex> Vorbix".
        text += (listed.executable ? "x " : "- ") + QByteArray::number(listed.bytes.size()) + ' ' +
                signature::toHex(signature::sha256(listed.bytes)) + ' ' + listed.name + '\n';
    }
    return text;
}

void serveSignedRelease(TestHttpServer &server, const QByteArray &updateFolder,
                        const PublishedRelease &release, const signature::SigningKey &key) {
    const QByteArray text = manifestText(release);
    server.serveBytes(updateFolder + "release.manifest", text);
    // The signature covers exactly the bytes served above; the newline only ends the signature
    // file.
    server.serveBytes(updateFolder + "release.manifest.sig",
                      signature::toHex(key.sign(text)) + '\n');
    for (const auto &[slot, file] : release.files)
        server.serveBytes(updateFolder + file.name, file.bytes);
}

QByteArray patchPath(const PublishedPatch &patch) {
    return "release-history/patches/" + signature::toHex(signature::sha256(patch.base)) + '-' +
           signature::toHex(signature::sha256(patch.result)) + ".zst";
}

QByteArray patchListText(const PublishedRelease &release,
                         const std::vector<PublishedPatch> &patches) {
    QByteArray text = "Vorbix release patches 1\nserial=" + QByteArray::number(release.serial) +
                      "\nmanifest=" + signature::toHex(signature::sha256(manifestText(release))) +
                      '\n';
    for (const PublishedPatch &patch : patches) {
        // A listed size of 0 or more replaces the true one, so a test can publish a list that
        // disagrees with its patch; the hash stays that of the real bytes.
        const qint64 size = patch.listedSize < 0 ? patch.bytes.size() : patch.listedSize;
        text += "patch=" + QByteArray::number(patch.base.size()) + ' ' +
                signature::toHex(signature::sha256(patch.base)) + ' ' +
                QByteArray::number(patch.result.size()) + ' ' +
                signature::toHex(signature::sha256(patch.result)) + ' ' + QByteArray::number(size) +
                ' ' + signature::toHex(signature::sha256(patch.bytes)) + '\n';
    }
    return text;
}

void servePatches(TestHttpServer &server, const QByteArray &updateFolder,
                  const PublishedRelease &release, const std::vector<PublishedPatch> &patches,
                  const signature::SigningKey &key) {
    const QByteArray list = patchListText(release, patches);
    // Serial 6 gives release-history/6.patches.
    const QByteArray name = "release-history/" + QByteArray::number(release.serial) + ".patches";
    server.serveBytes(updateFolder + name, list);
    server.serveBytes(updateFolder + name + ".sig", signature::toHex(key.sign(list)) + '\n');
    for (const PublishedPatch &patch : patches)
        server.serveBytes(updateFolder + patchPath(patch), patch.bytes);
}

QByteArray zstdPatch(const QByteArray &base, const QByteArray &result) {
    QTemporaryDir folder;
    // Each QFile closes at the end of its round, so both files are complete on disk before zstd
    // starts.
    for (const auto &[name, bytes] : {std::pair{"base", base}, {"result", result}}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the files of a patch");
    }
    QProcess zstd;
    zstd.setWorkingDirectory(folder.path());
    zstd.start(QStringLiteral("zstd"), {"-q", "-19", "--patch-from=base", "result", "-o", "patch"});
    QFile patch(folder.filePath(QStringLiteral("patch")));
    // The order matters: the exit code counts only once zstd has finished, and the patch file
    // exists only after that.
    if (!zstd.waitForFinished(60000) || zstd.exitCode() != 0 || !patch.open(QIODevice::ReadOnly))
        throw std::runtime_error("zstd --patch-from failed");
    return patch.readAll();
}

void writeFakeClient(const QString &folder, const QByteArray &version) {
    QDir().mkpath(folder);
    QFile program(folder + QStringLiteral("/Vorbix"));
    // The execute permissions let the script be started as a program; its whole answer is the
    // version line, whatever its arguments.
    if (!program.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        program.write("#!/bin/sh\necho " + version + '\n') < 0 ||
        !program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                QFile::ExeOther))
        throw std::runtime_error("cannot write the fake client in " + folder.toStdString());
}

} // namespace vorbix::test
