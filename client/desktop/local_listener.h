#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QLocalSocket;
class QSocketNotifier;

namespace vorbix {

// A listening local socket at a path that keeps listening whatever accepting meets: out
// of descriptors, it tries again a little later; at its cap of open connections, later
// ones wait in the queue until one closes.
class LocalListener : public QObject {
public:
    LocalListener(int maxConnections, QObject *parent = nullptr);
    ~LocalListener() override;

    // Binds the path, replacing a socket file left there, and listens.
    bool listen(const QString &path);
    // Each accepted connection, which closes with deleteLater.
    void onConnection(std::function<void(QLocalSocket *)> handler);

private:
    void acceptPending();
    void connectionClosed();
    void resume();

    const int maxConnections_;
    int openConnections_ = 0;
    int descriptor_ = -1;
    QString path_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer retry_;
    std::function<void(QLocalSocket *)> handler_;
};

} // namespace vorbix
