// Stands in for a game or voice tool: appends what it was given as one JSON line
// {"program": argv[0], "args": [...], "cwd": "...", "wineprefix": "...",
//  "variables": {"STEAM_COMPAT_DATA_PATH": "...", ...},
//  "descriptors": {"0": "/dev/pts/1", ...}} to the file named by VORBIX_RECORDER_LOG, then
// exits. The variables are those of a fixed list of names (launcherVariables) that are
// set; the descriptors are those it was started with, each with what it names.

#include "tests/support/recorded_variables.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace {

// Read before anything of ours opens a file; the listing's own descriptor is left out.
QJsonObject inheritedDescriptors() {
    QJsonObject descriptors;
    DIR *listing = opendir("/proc/self/fd");
    if (!listing)
        return descriptors;
    while (const dirent *entry = readdir(listing)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(listing))
            continue;
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        descriptors.insert(QString::fromLatin1(entry->d_name),
                           QString::fromLocal8Bit(target, length > 0 ? length : 0));
    }
    closedir(listing);
    return descriptors;
}

// The variables of tests/support/recorded_variables.h that are set.
QJsonObject launcherVariables() {
    QJsonObject variables;
    for (const char *name : vorbix::testing::RecordedVariables)
        if (qEnvironmentVariableIsSet(name))
            variables.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    return variables;
}

} // namespace

int main(int argc, char **argv) {
    const QJsonObject descriptors = inheritedDescriptors();
    const QString logPath = qEnvironmentVariable("VORBIX_RECORDER_LOG");
    if (logPath.isEmpty()) {
        std::fprintf(stderr, "vorbix_recorder: VORBIX_RECORDER_LOG is not set\n");
        return 2;
    }
    QJsonArray args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QJsonObject record{{"program", QString::fromLocal8Bit(argv[0])},
                             {"args", args},
                             {"cwd", QDir::currentPath()},
                             {"wineprefix", qEnvironmentVariable("WINEPREFIX")},
                             {"variables", launcherVariables()},
                             {"descriptors", descriptors}};

    // One unbuffered append is one write, so records of several recorders never mix.
    QFile log(logPath);
    if (!log.open(QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "vorbix_recorder: cannot open %s\n", qPrintable(logPath));
        return 1;
    }
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    return log.write(line) == line.size() ? 0 : 1;
}
