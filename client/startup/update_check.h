#pragma once

#include <QString>

namespace vorbix {

class Client;

namespace update_check {

// What the check makes of the manifest's version and the stored notshow, and whether
// the updater has refused exactly this release of the site (refused.dat), which is then
// not offered again until the site publishes another.
struct Outcome {
    bool newRelease = false; // ver differs from ClientVersion in any way, and not refused
    bool openWindow = false; // the new version window opens by itself
};
Outcome decide(const QString &ver, const QString &notShow, bool refused = false);

// The tray balloons of the check.
inline const QString FirstRunTitle = QStringLiteral("První spuštění / First run");
inline const QString FirstRunText =
    QStringLiteral("Nejdříve je nutné správně nastavit cesty ke hrám a programům. First you must "
                   "set paths to games and programs");
inline const QString NewReleaseTitle = QStringLiteral("Vorbix Update");
QString newReleaseText(const QString &ver);

// The updater's executable in the app folder.
QString updaterFileName();

} // namespace update_check

// runUpdateCheck (startup_steps.h) runs the check after its first step: the news
// and statistics pages, the first-run prompt, the manifest, update.dat, the
// announcement, then the progress at 100, the start-up window closed and the
// news timer started, whatever failed.

// The update icon: by update.dat, the beep and the no update window, or the
// new version window through the shownew timer.
void Image156Click(Client &client);
// The tray's "Update to" item: the new version window at once.
void Updateto1Click(Client &client);
// The tick of shownew: it stops, and the new version window opens modally.
void shownewTimer(Client &client);
// "Ano / Yes": the main window closes and the updater starts from the app folder.
void handOverToUpdater(Client &client);

// The update icon, its highlight, the tray item and the shownew timer.
void connectUpdateControls(Client &client);

} // namespace vorbix
