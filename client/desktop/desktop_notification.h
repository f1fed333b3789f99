#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>

namespace vorbix {

// The desktop is given this long to take a notification; one that does not answer in
// time is given up.
inline constexpr std::chrono::milliseconds NotificationAnswerLimit{2000};

// Tells the desktop something, for a program without a window of its own: through the
// freedesktop notification service on the session bus, waiting for its answer, or on
// Windows as a balloon of the taskbar's notification area, staying until the balloon
// has gone (it goes with its icon), and in a message box where there is no such area or
// the text does not fit a balloon. False where it could not be shown.
bool notifyDesktop(const QString &summary, const QString &body);

// Calls make once the tray icon can be made without the desktop holding the client: at
// once where no StatusNotifier watcher runs on the session bus (and on Windows), else
// once the watcher has answered a short question. Qt asks the watcher itself, waiting on
// the GUI thread, when the icon is made: a watcher that does not answer is asked again a
// little later, and until then the client has no tray icon.
void whenTrayCanBeMade(QObject *context, std::function<void()> make);

// Whether the tray icon can show a balloon, asked without waiting for the desktop.
bool trayTakesMessages(const QSystemTrayIcon *tray);

// A balloon of the tray icon, its text shown as written. Where a StatusNotifier host
// runs, Qt's tray is an item on the session bus and hands the balloon's text to the
// notification service as it is; Qt's own balloon of an X tray, and Windows' balloon,
// show plain text. notShown is called instead when the notification service does not
// take the balloon within NotificationAnswerLimit.
void showTrayMessage(QSystemTrayIcon &tray, const QString &title, const QString &text,
                     QSystemTrayIcon::MessageIcon icon, std::function<void()> notShown = {});

} // namespace vorbix
