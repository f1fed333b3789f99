// A real process that puts a release in place and ends itself for good at a named
// moment, as a player's updater ends when the machine goes down:
//
//     update_install_child <app folder> <release folder> <files placed before the end>
//
// The release folder holds release.manifest, release.manifest.sig and the listed files
// under their names; they are staged as an update run stages them. Exit status 3: the
// moment never came.

#include "common/release_manifest.h"
#include "common/update_install.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <windows.h>

namespace {

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return 2;
    using namespace vorbix;
    const QDir release(args[1]);
    const QByteArray text = bytesOf(release.filePath(release_manifest::ManifestFile));
    const auto manifest = release_manifest::parse(text);
    if (!manifest)
        return 2;
    int left = args[2].toInt();
    update_install::Staging staging(args[0], [&left](update_install::Phase phase) {
        if (phase == update_install::Phase::FilePlaced && --left == 0)
            TerminateProcess(GetCurrentProcess(), 9); // nothing of the process runs on
    });
    if (staging.open())
        return 2;
    std::vector<update_install::StagedFile> staged;
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const auto &file = manifest->files[slot];
        if (!file)
            continue;
        if (!QFile::copy(release.filePath(file->name), staging.fileOf(slot)))
            return 2;
        staged.push_back({slot, file->name});
    }
    const QByteArray signature = bytesOf(release.filePath(release_manifest::SignatureFile));
    staging.install({text, signature}, manifest->serial, staged);
    return 3;
}
