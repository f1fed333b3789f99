#include "tests/support/signed_release.h"

namespace vorbix::test {

QByteArray manifestText(const ManifestSpec &spec) {
    QByteArray text = "Vorbix release manifest 1\nversion=" + spec.version +
                      "\nserial=" + QByteArray::number(spec.serial) + '\n';
    if (!spec.expires.isEmpty())
        text += "expires=" + spec.expires + '\n';
    for (int slot = 0; slot < 18; ++slot) {
        text += "file" + QByteArray::number(slot) + '=';
        const auto file = spec.files.find(slot);
        if (file == spec.files.end()) {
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
                        const ManifestSpec &spec, const signature::SigningKey &key) {
    const QByteArray text = manifestText(spec);
    server.serveBytes(updateFolder + "release.manifest", text);
    server.serveBytes(updateFolder + "release.manifest.sig",
                      signature::toHex(key.sign(text)) + '\n');
    for (const auto &[slot, file] : spec.files)
        server.serveBytes(updateFolder + file.name, file.bytes);
}

} // namespace vorbix::test
