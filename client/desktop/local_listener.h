#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QLocalSocket;

namespace vorbix {

// The system's end that local connections arrive at, listening at a path: a socket file
// there, or on Windows a named pipe that a file there names (local_listener_<system>.cpp).
class LocalEndpoint {
public:
    enum class Taken {
        Connection,  // the next waiting connection, as a socket without a parent
        NoneWaiting, // arrived() tells of the next one
        TryLater,    // the system is short of something the next one needs
    };

    virtual ~LocalEndpoint() = default;
    virtual Taken take(QLocalSocket *&connection) = 0;
    // Whether arrived() is called while connections wait.
    virtual void setWatching(bool watching) = 0;
};

// Listens at path, replacing what a listener that crashed left there; arrived is called
// while connections wait and watching is on (it is off at first). Nothing when the
// system refuses.
std::unique_ptr<LocalEndpoint> listenAt(const QString &path, std::function<void()> arrived);

// The name that a QLocalSocket connects to for the listener at path: the socket file,
// or on Windows the pipe that the file names (empty while it names none).
QString listenerName(const QString &path);

// A listener at a path that keeps listening whatever accepting meets: short of
// descriptors or handles, it tries again a little later; at its cap of open
// connections, later ones wait until one closes.
class LocalListener : public QObject {
public:
    LocalListener(int maxConnections, QObject *parent = nullptr);
    ~LocalListener() override;

    bool listen(const QString &path);
    // Each accepted connection, which closes with deleteLater.
    void onConnection(std::function<void(QLocalSocket *)> handler);

private:
    void acceptPending();
    void connectionClosed();
    void resume();

    const int maxConnections_;
    int openConnections_ = 0;
    std::unique_ptr<LocalEndpoint> endpoint_;
    QTimer retry_;
    std::function<void(QLocalSocket *)> handler_;
};

} // namespace vorbix
