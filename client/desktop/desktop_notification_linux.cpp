#include "client/desktop/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace vorbix {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int DefaultTimeout = -1;

int milliseconds(std::chrono::milliseconds span) {
    return static_cast<int>(span.count());
}

// Plain messages, without QDBusInterface: its introspection waits 25 s for a service
// that does not answer.
QDBusMessage capabilitiesCall() {
    return QDBusMessage::createMethodCall(Service, Path, Service,
                                          QStringLiteral("GetCapabilities"));
}

QDBusMessage notifyCall(const QString &summary, const QString &body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    call << QStringLiteral("Vorbix") << uint(0) << QStringLiteral("example.tarnhold.Vorbix")
         << summary << body << QStringList() << QVariantMap() << DefaultTimeout;
    return call;
}

// The body as a service with these capabilities reads it: escaped where it reads markup.
QString notificationBody(const QStringList &capabilities, const QString &text) {
    return capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
}

// Qt 6.4 makes its tray an item on the session bus exactly when the StatusNotifier
// watcher says a host is registered, and decides that once.
bool trayGoesThroughTheBus() {
    static const bool throughBus = [] {
        QDBusMessage get = QDBusMessage::createMethodCall(
            WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
        const QDBusReply<QDBusVariant> host = QDBusConnection::sessionBus().call(
            get, QDBus::Block, milliseconds(NotificationAnswerLimit));
        return host.isValid() && host.value().variant().toBool();
    }();
    return throughBus;
}

} // namespace

bool notifyDesktop(const QString &summary, const QString &body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDeadlineTimer deadline(NotificationAnswerLimit);
    const QDBusReply<QStringList> capabilities =
        bus.call(capabilitiesCall(), QDBus::Block, int(deadline.remainingTime()));
    if (!capabilities.isValid())
        return false;
    const QDBusReply<uint> shown =
        bus.call(notifyCall(summary, notificationBody(capabilities.value(), body)), QDBus::Block,
                 int(std::max<qint64>(deadline.remainingTime(), 1)));
    return shown.isValid();
}

void showTrayMessage(QSystemTrayIcon &tray, const QString &title, const QString &text,
                     QSystemTrayIcon::MessageIcon icon) {
    if (!trayGoesThroughTheBus()) {
        tray.showMessage(title, text, icon);
        return;
    }
    auto *answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(
                                        capabilitiesCall(), milliseconds(NotificationAnswerLimit)),
                                    &tray);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, &tray,
                     [answer, tray = QPointer(&tray), title, text, icon] {
                         answer->deleteLater();
                         const QDBusPendingReply<QStringList> capabilities = *answer;
                         if (tray && capabilities.isValid())
                             tray->showMessage(title, notificationBody(capabilities.value(), text),
                                               icon);
                     });
}

} // namespace vorbix
