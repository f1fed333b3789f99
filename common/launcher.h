#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vorbix {

// Starts an executable detached with a parameter string, never waiting for it.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void LaunchExecutable(const QString &path, const QString &parameters) = 0;
};

// The real one: no shell; the parameter string is split at runs of blanks; the
// working folder is the path up to its last separator (empty: our own folder).
// The outcome is only logged to standard error.
class ProcessLauncher : public Launcher {
public:
    void LaunchExecutable(const QString &path, const QString &parameters) override;
};

QString workingFolderOf(const QString &path);
QStringList splitParameters(const QString &parameters);

// Opens a web address in the user's default browser.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

// The real one; refuses anything but http and https addresses.
class DesktopBrowserOpener : public BrowserOpener {
public:
    void open(const QUrl &url) override;
};

} // namespace vorbix
