#include "client/desktop/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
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
// watcher says a host is registered, and decides that once, when the first icon is made;
// the watcher's answer to us just before is the same.
bool trayThroughBus = false;

// A watcher that did not answer is asked again after this.
constexpr std::chrono::seconds WatcherRetry{10};

QDBusMessage hostRegisteredCall() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

// The bus itself answers this, never the watcher; a bus that does not say is taken as
// one where the watcher runs, so that the watcher is asked without waiting.
bool watcherRuns(const QDBusConnection &bus) {
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << WatcherService;
    const QDBusReply<bool> owned =
        bus.call(hasOwner, QDBus::Block, milliseconds(NotificationAnswerLimit));
    return !owned.isValid() || owned.value();
}

bool timedOut(const QDBusError &error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout;
}

void askWatcher(QObject *context, std::function<void()> make) {
    auto *answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(hostRegisteredCall(),
                                                milliseconds(NotificationAnswerLimit)),
        context);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, context,
                     [answer, context, make = std::move(make)]() mutable {
                         answer->deleteLater();
                         const QDBusPendingReply<QDBusVariant> host = *answer;
                         if (host.isError() && timedOut(host.error())) {
                             QTimer::singleShot(WatcherRetry, context,
                                                [context, make = std::move(make)]() mutable {
                                                    askWatcher(context, std::move(make));
                                                });
                             return;
                         }
                         trayThroughBus = host.isValid() && host.value().variant().toBool();
                         make();
                     });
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

void whenTrayCanBeMade(QObject *context, std::function<void()> make) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !watcherRuns(bus)) {
        trayThroughBus = false;
        make();
        return;
    }
    askWatcher(context, std::move(make));
}

// Qt's own check of the tray asks the watcher again, waiting for it: an item on the bus
// was made because a host was there.
bool trayTakesMessages(const QSystemTrayIcon *tray) {
    if (!tray || !tray->isVisible())
        return false;
    return trayThroughBus ||
           (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages());
}

void showTrayMessage(QSystemTrayIcon &tray, const QString &title, const QString &text,
                     QSystemTrayIcon::MessageIcon icon, std::function<void()> notShown) {
    if (!trayThroughBus) {
        tray.showMessage(title, text, icon);
        return;
    }
    auto *answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(
                                        capabilitiesCall(), milliseconds(NotificationAnswerLimit)),
                                    &tray);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, &tray,
                     [answer, tray = &tray, title, text, icon, notShown = std::move(notShown)] {
                         answer->deleteLater();
                         const QDBusPendingReply<QStringList> capabilities = *answer;
                         if (capabilities.isValid())
                             tray->showMessage(title, notificationBody(capabilities.value(), text),
                                               icon);
                         else if (notShown)
                             notShown();
                     });
}

} // namespace vorbix
