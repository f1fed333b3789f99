// The update files as the site or a hand may leave them (list.inf, version.inf,
// update.dat, release.dat) and the list rules the updater applies: a name that passes as
// safe never leads out of the app folder, on either platform's separators, and one that
// it installs has one spelling, never another one of a reserved name.
#include "common/release_manifest.h"
#include "common/update_files.h"
#include "fuzz/fuzz_support.h"

#include <QDir>

namespace {

using vorbix::fuzz::require;
namespace update_files = vorbix::update_files;

// Where the updater would write a listed name, with both separators taken as one.
bool staysInAppFolder(const QString &name) {
    const QString appFolder = QStringLiteral("/app");
    const QString target = QDir::cleanPath(appFolder + u'/' + QString(name).replace(u'\\', u'/'));
    return target == appFolder || target.startsWith(appFolder + u'/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    const QString path = vorbix::fuzz::scratchFile(bytes);

    const update_files::FileList list = update_files::readFileList(path);
    for (const QString &name : list.names) {
        if (update_files::isSafeName(name))
            require(staysInAppFolder(name) && !name.contains(u':'), "a safe name stays inside");
        vorbix::fuzz::requireInstallableIsCanonical(name);
    }
    update_files::readManifestForClient(path);
    update_files::readVersionForUpdater(path);
    update_files::readUpdatePending(path);
    vorbix::release_manifest::recordedSerial(path);

    // The whole input as one name, as a list line may hold any bytes.
    for (const QString &name : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        if (update_files::isSafeName(name))
            require(staysInAppFolder(name), "a safe name stays inside");
        vorbix::fuzz::requireInstallableIsCanonical(name);
    }
    return 0;
}
