/*
 * Runs the release tool and the site server as child processes and ends the benchmark with code 1
 * once either fails, so callers get no error value to check. The includer defines
 * VORBIX_RELEASE_TOOL and VORBIX_SITE_SERVER.
 */
#pragma once

// What the update benchmarks share: ending with a reason, the release tool, the demo
// site's server on a free loopback port, and the median of a few rounds.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vorbix::bench {

[[noreturn]] inline void fail(const QString &why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, qPrintable(why));
    std::exit(1);
}

inline QByteArray runTool(const QStringList &args) {
    QProcess tool;
    tool.start(QStringLiteral(VORBIX_RELEASE_TOOL), args);
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        fail("vorbix_release " + args.join(' ') + ": " + tool.readAllStandardError());
    return tool.readAllStandardOutput().trimmed();
}

struct Site {
    QProcess server;
    QString updateFolderUrl;
};

// The caller owns the Site because a QProcess cannot be copied, and the server runs no longer than
// it. One line of output is read, so the address has to be in the server's first.
inline void startSite(Site &site, const QString &root) {
    site.server.start(QStringLiteral(VORBIX_SITE_SERVER), {"--root", root});
    if (!site.server.waitForStarted() || !site.server.waitForReadyRead(10000))
        fail(QStringLiteral("the site server did not start"));
    const auto match = QRegularExpression(QStringLiteral("Listening on (http://\\S+)"))
                           .match(QString::fromUtf8(site.server.readLine()));
    if (!match.hasMatch())
        fail(QStringLiteral("the site server did not say where it listens"));
    site.updateFolderUrl = match.captured(1) + QStringLiteral("/serverstatus/update/");
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; an even count gives
// the upper middle, 3 for 1, 2, 3, 4.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace vorbix::bench
