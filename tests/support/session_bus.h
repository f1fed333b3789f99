#pragma once

#include <QByteArray>
#include <QProcess>
#include <QtGlobal>

namespace vorbix::testing {

// A session bus of the caller's own, for everything it starts from now on: what it
// offers or stops there reaches no other test of the machine's shared bus.
class SessionBus {
public:
    SessionBus() {
        // It says on its standard error that it may not raise its descriptor limit.
        daemon_.setStandardErrorFile(QProcess::nullDevice());
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForReadyRead(10000))
            return;
        saved_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", daemon_.readLine().trimmed());
        running_ = true;
    }
    ~SessionBus() {
        if (!running_)
            return;
        saved_.isNull() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS")
                        : qputenv("DBUS_SESSION_BUS_ADDRESS", saved_);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    bool running() const { return running_; }

private:
    QProcess daemon_;
    QByteArray saved_;
    bool running_ = false;
};

} // namespace vorbix::testing
