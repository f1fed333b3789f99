#include "client/desktop/local_listener.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorbix {

namespace {

constexpr int QueueLength = 64;
constexpr int RetryMs = 250;

} // namespace

LocalListener::LocalListener(int maxConnections, QObject *parent)
    : QObject(parent)
    , maxConnections_(maxConnections) {
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &LocalListener::resume);
}

LocalListener::~LocalListener() {
    if (descriptor_ < 0)
        return;
    close(descriptor_);
    unlink(QFile::encodeName(path_).constData());
}

bool LocalListener::listen(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (file.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, file.constData(), file.size());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return false;
    unlink(file.constData());
    if (bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(descriptor, QueueLength) != 0) {
        close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    path_ = path;
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalListener::acceptPending);
    return true;
}

void LocalListener::onConnection(std::function<void(QLocalSocket *)> handler) {
    handler_ = std::move(handler);
    resume();
}

void LocalListener::resume() {
    notifier_->setEnabled(true);
    acceptPending();
}

void LocalListener::acceptPending() {
    while (openConnections_ < maxConnections_) {
        const int connection = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory: the queue keeps them until we try again.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                notifier_->setEnabled(false);
                retry_.start();
            }
            return;
        }
        auto *socket = new QLocalSocket(this);
        socket->setSocketDescriptor(connection);
        ++openConnections_;
        connect(socket, &QObject::destroyed, this, &LocalListener::connectionClosed);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        handler_(socket);
    }
    notifier_->setEnabled(false);
}

void LocalListener::connectionClosed() {
    --openConnections_;
    if (!retry_.isActive())
        resume();
}

} // namespace vorbix
