#include "tests/support/signed_release.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace vorbix::test {

QByteArray manifestText(const PublishedRelease &release) {
    QByteArray text = "Vorbix release manifest 1\nversion=" + release.version +
                      "\nserial=" + QByteArray::number(release.serial) + '\n';
    if (!release.expires.isEmpty())
        text += "expires=" + release.expires + '\n';
    for (int slot = 0; slot < 18; ++slot) {
        text += "file" + QByteArray::number(slot) + '=';
        const auto file = release.files.find(slot);
        if (file == release.files.end()) {
            text += "N/A\n";
            continue;
        }
        const ReleaseFile &listed = file->second;
        text += (listed.executable ? "x " : "- ") + QByteArray::number(listed.bytes.size()) + ' ' +
                signature::toHex(signature::sha256(listed.bytes)) + ' ' + listed.name + '\n';
    }
    return text;
}

void serveSignedRelease(TestHttpServer &server, const QByteArray &updateFolder,
                        const PublishedRelease &release, const signature::SigningKey &key) {
    const QByteArray text = manifestText(release);
    server.serveBytes(updateFolder + "release.manifest", text);
    server.serveBytes(updateFolder + "release.manifest.sig",
                      signature::toHex(key.sign(text)) + '\n');
    for (const auto &[slot, file] : release.files)
        server.serveBytes(updateFolder + file.name, file.bytes);
}

void writeFakeClient(const QString &folder, const QByteArray &version) {
    QDir().mkpath(folder);
    QFile program(folder + QStringLiteral("/Vorbix"));
    if (!program.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        program.write("#!/bin/sh\necho " + version + '\n') < 0 ||
        !program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                QFile::ExeOther))
        throw std::runtime_error("cannot write the fake client in " + folder.toStdString());
}

} // namespace vorbix::test
