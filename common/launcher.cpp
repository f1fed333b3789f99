#include "common/launcher.h"

#include "common/started_process.h"
#include "common/windows_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>

namespace vorbix {

namespace {

bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
#else
    return c == QLatin1Char('/');
#endif
}

bool runsThroughWine(const QString &file) {
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return false;
#else
    return isWindowsProgram(file);
#endif
}

// A bare name is looked for in our own folder first, then in PATH, as a shell would.
QString resolveFile(const QString &path) {
    const QFileInfo given(path);
    if (!workingFolderOf(path).isEmpty() || given.exists())
        return given.absoluteFilePath();
    const QString found = QStandardPaths::findExecutable(path);
    return found.isEmpty() ? given.absoluteFilePath() : found;
}

QString resolveWine(const QString &command) {
    const QString wine = command.trimmed().isEmpty() ? QStringLiteral("wine") : command.trimmed();
    if (!wine.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(wine);
    const QFileInfo info(wine);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

LaunchPlan failed(LaunchOutcome outcome) {
    LaunchPlan plan;
    plan.outcome = outcome;
    return plan;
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

bool isWindowsProgram(const QString &path) {
    for (const char *suffix : {".exe", ".com", ".bat"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString winePrefixOf(const QString &file) {
    QDir folder = QFileInfo(file).absoluteDir();
    do {
        if (QFileInfo(folder.filePath(QStringLiteral("drive_c"))).isDir() &&
            QFileInfo(folder.filePath(QStringLiteral("system.reg"))).isFile())
            return folder.absolutePath();
    } while (folder.cdUp());
    return QString();
}

namespace {

// Where a path with a drive letter lies: inside the player's Wine prefix, which the
// game then runs in.
struct LocatedFile {
    QString file;
    QString winePrefix;
};

std::optional<LocatedFile> locate(const QString &path) {
    if (!isDrivePath(path))
        return LocatedFile{resolveFile(path), QString()};
    const QString prefix = playersWinePrefix();
    const std::optional<QString> file = fileInPrefix(path, prefix);
    if (!file)
        return std::nullopt;
    return LocatedFile{*file, prefix};
}

// Refuses before the start what cannot run: a file that is no Windows program, and a
// 32-bit one where Wine has no 32-bit support.
LaunchOutcome checkWindowsProgram(const LaunchPlan &plan) {
    if (plan.bitness == WindowsBitness::NotAProgram)
        return LaunchOutcome::NotAWindowsProgram;
    if (plan.bitness == WindowsBitness::Bits32 &&
        wine32SupportOf(plan.program) == Wine32Support::No)
        return LaunchOutcome::NeedsWine32;
    return LaunchOutcome::Started;
}

} // namespace

LaunchPlan planNativeProgram(const QString &file, const QStringList &arguments,
                             const QString &folder) {
    if (!QFileInfo(file).isExecutable())
        return failed(LaunchOutcome::NotExecutable);
    LaunchPlan plan;
    plan.program = file;
    plan.arguments = arguments;
    plan.workingFolder = folder;
    return plan;
}

LaunchPlan planWindowsProgram(const QString &file, const QStringList &wordsBefore,
                              const QStringList &arguments, const QString &wine,
                              const QString &prefix) {
    LaunchPlan plan;
    plan.program = resolveWine(wine);
    if (plan.program.isEmpty())
        return failed(LaunchOutcome::WineMissing);
    plan.throughWine = true;
    plan.bitness = windowsBitnessOf(file);
    plan.arguments = wordsBefore + QStringList{file} + arguments;
    plan.winePrefix = prefix;
    plan.workingFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    if (const LaunchOutcome refused = checkWindowsProgram(plan); refused != LaunchOutcome::Started)
        return failed(refused);
    return plan;
}

LaunchPlan planLaunch(const QString &path, const QString &parameters, const QString &wineCommand,
                      const OwnerPlanner &owner) {
    if (path.trimmed().isEmpty() || path == PathPlaceholder)
        return failed(LaunchOutcome::PathNotChosen);
    const std::optional<LocatedFile> located = locate(path);
    if (!located)
        return failed(LaunchOutcome::NoSuchDrive);
    const QString &file = located->file;
    const QFileInfo info(file);
    if (!info.isFile())
        return failed(LaunchOutcome::FileMissing);
    if (owner)
        if (std::optional<LaunchPlan> owned = owner(file, parameters, wineCommand))
            return *owned;

    if (runsThroughWine(file)) {
        LaunchPlan plan = planWindowsProgram(file, {}, splitParameters(parameters), wineCommand,
                                             located->winePrefix.isEmpty() ? winePrefixOf(file)
                                                                           : located->winePrefix);
        if (located->winePrefix.isEmpty() && plan.outcome == LaunchOutcome::Started)
            plan.workingFolder = workingFolderOf(path);
        return plan;
    }
    return planNativeProgram(file, splitParameters(parameters), workingFolderOf(path));
}

ProcessLauncher::ProcessLauncher(std::function<QString()> wineCommand, OwnerPlanner owner)
    : wineCommand_(std::move(wineCommand))
    , owner_(std::move(owner)) {}

// The program itself runs, never a shell, so nothing in the strings is interpreted. An
// empty folder leaves our own current folder in place.
LaunchOutcome ProcessLauncher::LaunchExecutable(const QString &path, const QString &parameters,
                                                EarlyEndHandler onEarlyEnd) {
    const LaunchPlan plan =
        planLaunch(path, parameters, wineCommand_ ? wineCommand_() : QString(), owner_);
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
    // Started as a game is, so that the browser gets nothing of ours either.
    LaunchPlan plan;
    plan.program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    plan.arguments = QStringList{url.toString(QUrl::FullyEncoded)};
    if (plan.program.isEmpty() || !startProgram(plan, {}))
        std::fprintf(stderr, "Could not open %s in a browser\n", qUtf8Printable(url.toString()));
}

} // namespace vorbix
