/*
 * Starts programs and opens web addresses, leaving what differs between systems to the platform
 * functions. A start is first planned by games::planLaunch; a plan with any outcome but Started is
 * returned as the answer, and only a good one reaches startProgram. The small path and parameter
 * helpers keep no state.
 */
#include "common/launcher.h"

#include "common/launcher_platform.h"
#include "common/started_process.h"

#include <QRegularExpression>

#include <cstdio>

namespace vorbix {

QString workingFolderOf(const QString &path) {
    // Searches from the end and keeps the separator, so "/g/a.exe" gives "/g/" and "/a.exe" gives
    // "/" rather than an empty folder. A bare file name gives an empty string.
    for (qsizetype i = path.size(); i > 0; --i) {
        if (isPathSeparator(path[i - 1]))
            return path.left(i);
    }
    return QString();
}

QStringList splitParameters(const QString &parameters) {
    // A run of blanks counts as one break and quotes have no meaning: -a "b c" gives the three
    // words -a, "b and c".
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return parameters.split(blanks, Qt::SkipEmptyParts);
}

// Goes by the name alone, in any case of letters; the file is not opened and need not exist.
bool isWindowsProgram(const QString &path) {
    for (const char *suffix : {".exe", ".com", ".bat"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

ProcessLauncher::ProcessLauncher(std::function<QString()> wineCommand, games::OwnerLookup owners)
    : wineCommand_(std::move(wineCommand))
    , owners_(std::move(owners)) {}

// The program itself runs, never a shell, so nothing in the strings is interpreted. An
// empty folder leaves our own current folder in place.
LaunchOutcome ProcessLauncher::LaunchExecutable(const QString &path, const QString &parameters,
                                                EarlyEndHandler onEarlyEnd) {
    // Calling an empty std::function throws, so a launcher built without a wineCommand passes an
    // empty string instead.
    const LaunchPlan plan =
        games::planLaunch(path, parameters, wineCommand_ ? wineCommand_() : QString(), owners_);
    if (plan.outcome != LaunchOutcome::Started)
        return plan.outcome;
    return startProgram(plan, std::move(onEarlyEnd)) ? LaunchOutcome::Started
                                                     : LaunchOutcome::Refused;
}

void DesktopBrowserOpener::open(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty()) {
        std::fprintf(stderr, "Refused to open %s in a browser\n", qUtf8Printable(url.toString()));
        return;
    }
    if (!openInDefaultBrowser(url))
        std::fprintf(stderr, "Could not open %s in a browser\n", qUtf8Printable(url.toString()));
}

} // namespace vorbix
