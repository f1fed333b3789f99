// The desktop's services in a process of their own, which a test can stop (SIGSTOP) to
// play a desktop that hangs: it holds the names on the bus, and nothing answers.
//   vorbix_desktop_services watcher|notifications ...
// says "ready" on standard output once it holds its names, and then "registered <item>"
// for each tray item that registers with the watcher.
#include "tests/e2e/desktop_services.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    vorbix::e2e::StatusNotifierWatcher watcher;
    vorbix::e2e::NotificationService notifications;
    notifications.capabilities = QStringList{QStringLiteral("body")};
    watcher.registered = [](const QString &item) {
        std::printf("registered %s\n", qPrintable(item));
        std::fflush(stdout);
    };
    const QStringList services = app.arguments().mid(1);
    if (services.isEmpty() || !bus.isConnected())
        return 2;
    for (const QString &service : services) {
        const bool offered = service == QLatin1String("watcher") ? watcher.offerOn(bus)
                             : service == QLatin1String("notifications")
                                 ? notifications.offerOn(bus)
                                 : false;
        if (!offered) {
            std::fprintf(stderr, "cannot offer %s\n", qPrintable(service));
            return 2;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
