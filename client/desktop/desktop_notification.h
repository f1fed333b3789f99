#pragma once

#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <chrono>

namespace vorbix {

// The freedesktop notification service on the session bus is given this long to answer;
// one that does not is given up.
inline constexpr std::chrono::milliseconds NotificationAnswerLimit{2000};

// The body as a service with these capabilities reads it: escaped where it reads markup.
QString notificationBody(const QStringList &capabilities, const QString &text);

// Shows a notification and waits for the service's answer. False where there is no
// such service or it did not answer in time.
bool notifyDesktop(const QString &summary, const QString &body);

// A balloon of the tray icon. Where a StatusNotifier host runs, Qt's tray is an item on
// the session bus and hands the balloon's text to the notification service as it is;
// Qt's own balloon of an X tray shows plain text.
void showTrayMessage(QSystemTrayIcon &tray, const QString &title, const QString &text,
                     QSystemTrayIcon::MessageIcon icon);

} // namespace vorbix
