/*
 * Runs the update check that ends the start-up and connects the controls that lead to its windows.
 * The check may first hold the settings window open, then fetches the manifest, compares its
 * version with the client's own, stores whether a release is pending, and either announces it or
 * deletes the manifest. It ends by closing the start-up window and starting the news timer. The
 * stored state later decides what a click on the update icon opens. The client can be closed
 * during the first-run prompt or the download, so closing() is asked after both.
 */
#include "client/startup/update_check.h"

#include "client/client_app.h"
#include "client/joining/launch_failure.h"
#include "client/settings/settings_store.h"
#include "client/startup/startup_steps.h"
#include "client/web/web_view.h"
#include "client/windows/control_click.h"
#include "client/windows/ini_error_box.h"
#include "client/windows/main_window.h"
#include "client/windows/new_version_window.h"
#include "client/windows/news_window.h"
#include "client/windows/no_update_window.h"
#include "client/windows/settings_window.h"
#include "client/windows/startup_window.h"
#include "client/windows/update_error_window.h"
#include "common/app_folder.h"
#include "common/cue_player.h"
#include "common/download.h"
#include "common/ini_file.h"
#include "common/launcher.h"
#include "common/update_files.h"
#include "common/version.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

namespace vorbix {

namespace update_check {

// Versions are compared as text, not by order: for a client "2.0", both "2.1" and "1.9" are new.
// notShow holds back only the window: with "true", newRelease stays set and the balloon and menu
// entry still appear. A refused release gives neither.
Outcome decide(const QString &ver, const QString &notShow, bool refused) {
    Outcome outcome;
    outcome.newRelease = ver != QLatin1String(ClientVersion) && !refused;
    outcome.openWindow = outcome.newRelease && notShow == QLatin1String("false");
    return outcome;
}

QString newReleaseText(const QString &ver) {
    return QStringLiteral("K dispozici nová verze Vorbix ") + ver +
           QStringLiteral(". New version of Vorbix ") + ver + QStringLiteral(" available!");
}

QString updaterFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("vorbix_update.exe");
#else
    return QStringLiteral("vorbix_update");
#endif
}

} // namespace update_check

namespace {

using namespace update_check;

void setProgress(Client &client, int position) {
    client.windows().startup->stav->setValue(position);
}

// ShowBalloonHint() takes no arguments, so title and text must be set before it.
void showBalloon(Client &client, const QString &title, const QString &text) {
    TForm1 *main = client.windows().main;
    main->BalloonTitle = title;
    main->BalloonHint = text;
    main->ShowBalloonHint();
}

// exec() returns once the settings window is closed, so the update check waits for the player
// here. Saving the settings sets "first" to "false"; until that happens the prompt returns at each
// start.
void firstRunPrompt(Client &client) {
    showBalloon(client, FirstRunTitle, FirstRunText);
    client.playCueUngated(QStringLiteral("firstrun.wav"));
    client.windows().main->setHoverCueFlag(QStringLiteral("1"));
    client.windows().settings->exec();
}

// A download ended by the client's close is no connection error.
void fetchManifest(Client &client) {
    // The order matters: closing() is asked only after a failed download, and either a success or
    // a close returns quietly. After the error window the caller still goes on with the check.
    if (DownloadToAppFolder(client.site().updateFolderUrl() + update_files::VersionFile,
                            update_files::VersionFile, &client.startupFetches()) ||
        client.windows().main->closing())
        return;
    client.PlaySoundCue(QStringLiteral("error.wav"));
    client.windows().updateError->exec();
}

// A failed write is reported, but the check goes on to its end.
void recordPending(Client &client, bool pending) {
    try {
        update_files::writeUpdatePending(AppFolder::file(update_files::StateFile), pending);
    } catch (const IniWriteError &error) {
        // The start-up window is the parent because it stays open until the end of the check.
        showIniWriteError(client.windows().startup, error);
    }
}

void announce(Client &client, const QString &ver, bool openWindow) {
    TForm1 *main = client.windows().main;
    showBalloon(client, NewReleaseTitle, newReleaseText(ver));
    QString menuVersion = ver;
    // The version is added to the entry's present text, so a second call would show it twice. Qt
    // takes a single "&" in menu text as a shortcut mark, so "1&2" has to be passed as "1&&2".
    // replace() works in place, hence the copy.
    main->Updateto1->setText(main->Updateto1->text() + QLatin1Char(' ') +
                             menuVersion.replace(QLatin1Char('&'), QLatin1String("&&")));
    main->Updateto1->setVisible(true);
    if (openWindow)
        switchOn(main->shownew);
    setProgress(client, 90);
}

void fillNewVersionWindow(Client &client, const update_files::Manifest &manifest) {
    TForm11 *window = client.windows().newVersion;
    window->Label6->setText(manifest.ver);
    window->Label8->setText(manifest.new1);
    window->Label9->setText(manifest.new2);
}

} // namespace

void runUpdateCheck(Client &client) {
    TForm1 *main = client.windows().main;
    client.windows().news->showNewsPage();
    main->WebBrowser3->Navigate(QUrl(client.site().siteBase +
                                     QStringLiteral("/serverstatus/statistic/") +
                                     QLatin1String(ClientVersion) + QLatin1Char('/')));

    const settings::Store store(AppFolder::file(settings::File));
    // Read before the prompt, because a save in the settings window changes the stored value.
    const bool firstRun = store.first() == QLatin1String("true");
    setProgress(client, 73);
    if (firstRun)
        firstRunPrompt(client);
    // Closed meanwhile (Exit from the tray): nothing more is fetched, written or shown.
    if (main->closing())
        return;

    const QString notShow = store.notShow();
    setProgress(client, 80);
    client.windows().newVersion->CheckBox1->setChecked(notShow == QLatin1String("true"));

    fetchManifest(client);
    if (main->closing())
        return;
    setProgress(client, 90);
    const update_files::Manifest manifest =
        update_files::readManifestForClient(AppFolder::file(update_files::VersionFile));
    const auto refused =
        update_files::readRefusedRelease(AppFolder::file(update_files::RefusedFile));
    // A refusal holds for one release: it counts only while the version file still describes the
    // same one. Without a stored refusal the file is not read for this comparison.
    const bool wasRefused = refused && *refused == update_files::readSiteRelease(
                                                       AppFolder::file(update_files::VersionFile));
    const Outcome outcome = decide(manifest.ver, notShow, wasRefused);
    // Written in both cases: a "false" clears the pending state of an earlier start, which would
    // otherwise keep Image156Click() on the new version window.
    recordPending(client, outcome.newRelease);
    // The version file is kept only for a new release. It may be removed only now, after both
    // reads above; the manifest in memory still fills the window below.
    if (outcome.newRelease)
        announce(client, manifest.ver, outcome.openWindow);
    else
        QFile::remove(AppFolder::file(update_files::VersionFile));
    // announce() may have switched on shownew already, but its tick needs the event loop, so the
    // labels are filled before the window opens.
    fillNewVersionWindow(client, manifest);

    setProgress(client, 100);
    client.windows().startup->accept();
    switchOn(main->news);
}

// The state is read from the file at each click, not remembered from the check.
void Image156Click(Client &client) {
    if (update_files::readUpdatePending(AppFolder::file(update_files::StateFile))) {
        switchOn(client.windows().main->shownew);
        return;
    }
    client.services().beeper.beep();
    client.windows().noUpdate->exec();
}

void Updateto1Click(Client &client) {
    client.windows().newVersion->exec();
}

// Like the stage timers, the tick waits while a download runs: a modal window opened
// inside the download's loop would hold that download's caller until it is closed.
void shownewTimer(Client &client) {
    TForm1 *main = client.windows().main;
    // The timer is left running here, so a later tick asks again.
    if (!main->mayTick(main->shownew))
        return;
    // Stopped before exec(), whose own event loop would let the timer fire again while the window
    // is open.
    main->shownew->stop();
    client.windows().newVersion->exec();
}

// The updater starts first: when it cannot, the client stays and says why.
void handOverToUpdater(Client &client) {
    // The updater is expected in the app folder under the platform's file name.
    const QString updater = AppFolder::file(updaterFileName());
    const LaunchOutcome outcome = client.services().launcher.LaunchExecutable(updater, QString());
    if (outcome != LaunchOutcome::Started) {
        reportLaunchFailure(client, updater, outcome);
        return;
    }
    client.windows().main->close();
}

void connectUpdateControls(Client &client) {
    TForm1 *main = client.windows().main;
    // Both pictures act as one button.
    for (const char *name : {"Image156", "Image155"})
        onClick(main->control<QObject>(QString::fromLatin1(name)), main,
                [&client] { Image156Click(client); });
    // main is the context object, so these connections end with the main window; client is
    // captured by reference and must live at least as long.
    QObject::connect(main->Updateto1, &QAction::triggered, main,
                     [&client] { Updateto1Click(client); });
    QObject::connect(main->shownew, &QTimer::timeout, main, [&client] { shownewTimer(client); });
}

} // namespace vorbix
