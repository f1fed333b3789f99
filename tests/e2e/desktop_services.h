/*
 * Two QObjects answer D-Bus calls in place of a real desktop. Their owner sets the public fields,
 * then calls offerOn() with a bus; from then on calls from other programs arrive in the public
 * slots through the owner's event loop. offerOn() exports the object before it claims the service
 * name, so whoever sees the name finds the object already there.
 */
#pragma once

// The desktop's services on the session bus as a tray and a notification daemon offer
// them: the StatusNotifier watcher with a host registered, and the freedesktop
// notification service. Each records what it was asked.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace vorbix::e2e {

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    // May stay empty. It runs after the item has joined the list, so a callback that reads items()
    // finds the new one.
    std::function<void(const QString &)> registered; // each item that registers

    bool hostRegistered() const { return true; }
    QStringList items() const { return items_; }
    int protocolVersion() const { return 0; }

    bool offerOn(QDBusConnection bus) {
        // ExportAllProperties is needed besides the slots, since the host flag and the item list
        // are read as properties. The result is false when the path is taken or the name cannot be
        // claimed.
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                  QDBusConnection::ExportAllSlots |
                                      QDBusConnection::ExportAllProperties) &&
               bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service) {
        items_ << service;
        if (registered)
            registered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList items_;
};

class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    QStringList shown; // "<summary>|<body>"

    bool offerOn(QDBusConnection bus) {
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // The id is the length of the list after the append: 1 for the first notification, 2 for the
    // second, never 0. The id to replace is ignored, so an update adds another entry.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int) {
        shown << summary + "|" + body;
        return uint(shown.size());
    }
    // Accepted without effect: shown keeps closed notifications too, so ids go on counting up.
    void CloseNotification(uint) {}
    QStringList GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
        vendor = version = specVersion = QStringLiteral("test");
        return {QStringLiteral("stand-in")};
    }
};

} // namespace vorbix::e2e
