/*
 * Takes waiting connections up to a cap and passes each to the handler. The endpoint's arrivals,
 * the retry timer and a closing connection all lead to acceptPending, which turns watching off
 * when it has to pause; resume turns it on again. Call listen before onConnection, as listen alone
 * leaves watching off.
 */
#include "client/desktop/local_listener.h"

#include <QLocalSocket>

namespace vorbix {

namespace {

constexpr int RetryMs = 250;

} // namespace

LocalListener::LocalListener(int maxConnections, QObject *parent)
    : QObject(parent)
    , maxConnections_(maxConnections) {
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &LocalListener::resume);
}

LocalListener::~LocalListener() = default;

bool LocalListener::listen(const QString &path) {
    endpoint_ = listenAt(path, [this] { acceptPending(); });
    return endpoint_ != nullptr;
}

void LocalListener::onConnection(std::function<void(QLocalSocket *)> handler) {
    handler_ = std::move(handler);
    resume();
}

void LocalListener::resume() {
    if (!endpoint_)
        return;
    endpoint_->setWatching(true);
    acceptPending();
}

void LocalListener::acceptPending() {
    while (openConnections_ < maxConnections_) {
        QLocalSocket *socket = nullptr;
        switch (endpoint_->take(socket)) {
        case LocalEndpoint::Taken::Connection:
            break;
        case LocalEndpoint::Taken::NoneWaiting:
            return;
        case LocalEndpoint::Taken::TryLater:
            // The connections wait in the system's queue meanwhile.
            endpoint_->setWatching(false);
            retry_.start();
            return;
        }
        socket->setParent(this);
        ++openConnections_;
        // The place is freed when the object is destroyed, so a socket that has disconnected still
        // counts until its deletion runs.
        connect(socket, &QObject::destroyed, this, &LocalListener::connectionClosed);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        handler_(socket);
    }
    // Reached only at the cap: connections left waiting would otherwise keep calling acceptPending
    // with nothing taken.
    endpoint_->setWatching(false);
}

void LocalListener::connectionClosed() {
    --openConnections_;
    if (!retry_.isActive())
        resume();
}

} // namespace vorbix
