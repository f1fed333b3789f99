#include "common/launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace vorbix {

namespace {

void logLine(const QString &text) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
#else
    return c == QLatin1Char('/');
#endif
}

} // namespace

QString workingFolderOf(const QString &path) {
    for (qsizetype i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1]))
            return path.left(i);
    }
    return QString();
}

QStringList splitParameters(const QString &parameters) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return parameters.split(blanks, Qt::SkipEmptyParts);
}

void ProcessLauncher::LaunchExecutable(const QString &path, const QString &parameters) {
    const QString folder = workingFolderOf(path);
    // The child changes folder before it runs the file, so a relative path is made
    // absolute here, against our own folder; a bare name is looked up in PATH.
    const QString program = folder.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    qint64 pid = 0;
    // startDetached runs the file itself, never a shell, so nothing in the strings is
    // interpreted. An empty folder leaves our own current folder in place.
    if (QProcess::startDetached(program, splitParameters(parameters), folder, &pid))
        logLine(QStringLiteral("Started %1 (process %2)").arg(path).arg(pid));
    else
        logLine(QStringLiteral("Could not start %1").arg(path));
}

void DesktopBrowserOpener::open(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        logLine(QStringLiteral("Refused to open %1 in a browser").arg(url.toString()));
        return;
    }
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        logLine(QStringLiteral("Could not open %1 in a browser").arg(url.toString()));
}

} // namespace vorbix
