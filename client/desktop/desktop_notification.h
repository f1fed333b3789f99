#pragma once

#include <QString>
#include <QSystemTrayIcon>

#include <chrono>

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

// A balloon of the tray icon, its text shown as written. Where a StatusNotifier host
// runs, Qt's tray is an item on the session bus and hands the balloon's text to the
// notification service as it is; Qt's own balloon of an X tray, and Windows' balloon,
// show plain text.
void showTrayMessage(QSystemTrayIcon &tray, const QString &title, const QString &text,
                     QSystemTrayIcon::MessageIcon icon);

} // namespace vorbix
