/*
 * Sends one notification to the session bus and reports whether the service took it. The service
 * is first asked for its capabilities, as these decide whether the body must be escaped. The calls
 * wait for their replies.
 */
#include "client/desktop/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace vorbix {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int DefaultTimeout = -1;

// A service that reads markup in the body would read a path's "<" or "&" as markup.
QString bodyFor(QDBusInterface &notifications, const QString &body) {
    // A failed query counts as no markup, so the body then goes out as plain text.
    const QDBusReply<QStringList> capabilities =
        notifications.call(QStringLiteral("GetCapabilities"));
    const bool markup =
        capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
    return markup ? body.toHtmlEscaped() : body;
}

} // namespace

bool notifyDesktop(const QString &summary, const QString &body) {
    QDBusInterface notifications(Service, Path, Service, QDBusConnection::sessionBus());
    if (!notifications.isValid())
        return false;
    // The C++ types set the D-Bus signature, so the zero has to be unsigned; it asks for a new
    // notification instead of replacing one. The timeout of -1 leaves the duration to the service.
    const QDBusReply<uint> shown = notifications.call(
        QStringLiteral("Notify"), QStringLiteral("Vorbix"), uint(0),
        QStringLiteral("example.tarnhold.Vorbix"), summary, bodyFor(notifications, body),
        QStringList(), QVariantMap(), DefaultTimeout);
    return shown.isValid();
}

} // namespace vorbix
