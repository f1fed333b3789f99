#include "client/joining/launch_failure.h"

#include "client/client_app.h"
#include "client/desktop/desktop_notification.h"
#include "client/settings/language.h"
#include "client/windows/main_window.h"
#include "common/launcher.h"

#include <QMessageBox>
#include <QSystemTrayIcon>

namespace vorbix {

namespace {

// Modeless, so that the player can open the settings and fix the path; a newer failure
// replaces the older window, so that failed tries do not pile up.
void showMessageWindow(QWidget *parent, const QString &title, const QString &text) {
    for (QMessageBox *older :
         parent->findChildren<QMessageBox *>(LaunchFailureWindowName, Qt::FindDirectChildrenOnly))
        delete older;
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setObjectName(LaunchFailureWindowName);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void tellLaunchFailure(Client &client, const QString &path, const LaunchReason &reason) {
    const bool english = activeLanguage(client) == language::Language::English;
    const QString title = english ? launchFailureTitle().english : launchFailureTitle().czech;
    const QString text = path + QLatin1Char('\n') + (english ? reason.english : reason.czech);
    TForm1 *main = client.windows().main;
    // A balloon the desktop does not take in time is told in the window instead.
    if (trayTakesMessages(main->Tray))
        showTrayMessage(*main->Tray, title, text, QSystemTrayIcon::Warning,
                        [main, title, text] { showMessageWindow(main, title, text); });
    else
        showMessageWindow(main, title, text);
}

} // namespace

void reportLaunchFailure(Client &client, const QString &path, LaunchOutcome outcome) {
    tellLaunchFailure(client, path, launchReason(outcome));
}

void reportEarlyEnd(Client &client, const QString &path, const EarlyEnd &end) {
    tellLaunchFailure(client, path, earlyEndReason(end));
}

} // namespace vorbix
