// Stands in for a game or voice tool: appends what it was given as one JSON line
// {"program": argv[0], "args": [...], "cwd": "...", "wineprefix": "..."} to the file named by
// VORBIX_RECORDER_LOG, then exits.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv) {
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
                             {"wineprefix", qEnvironmentVariable("WINEPREFIX")}};

    // One unbuffered append is one write, so records of several recorders never mix.
    QFile log(logPath);
    if (!log.open(QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "vorbix_recorder: cannot open %s\n", qPrintable(logPath));
        return 1;
    }
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    return log.write(line) == line.size() ? 0 : 1;
}
