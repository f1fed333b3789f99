/*
 * Listens on a non-blocking Unix stream socket bound to a file. listenAt sets up the descriptor
 * and hands it to SocketFile, which owns it and removes the file at the end. The notifier reports
 * waiting connections while watching is on, and take accepts one per call.
 */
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

// A listening Unix socket at a path.
class SocketFile final : public LocalEndpoint {
public:
    SocketFile(int descriptor, QString path, std::function<void()> arrived)
        : descriptor_(descriptor)
        , path_(std::move(path))
        , notifier_(descriptor, QSocketNotifier::Read) {
        // A new QSocketNotifier starts enabled, but watching has to be off at first.
        notifier_.setEnabled(false);
        QObject::connect(&notifier_, &QSocketNotifier::activated, std::move(arrived));
    }

    ~SocketFile() override {
        close(descriptor_);
        unlink(QFile::encodeName(path_).constData());
    }

    Taken take(QLocalSocket *&connection) override {
        // An interrupted call or a connection aborted in the queue only costs this attempt, so the
        // next accept follows at once.
        for (;;) {
            const int accepted =
                accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted >= 0) {
                connection = new QLocalSocket;
                connection->setSocketDescriptor(accepted);
                return Taken::Connection;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Taken::NoneWaiting;
            // Out of descriptors or memory: the queue keeps them until we try again.
            if (errno != EINTR && errno != ECONNABORTED)
                return Taken::TryLater;
        }
    }

    void setWatching(bool watching) override { notifier_.setEnabled(watching); }

private:
    const int descriptor_;
    const QString path_;
    QSocketNotifier notifier_;
};

} // namespace

std::unique_ptr<LocalEndpoint> listenAt(const QString &path, std::function<void()> arrived) {
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Counted in encoded bytes, with room for the final zero: sun_path holds 108, so 107 fit and
    // 108 are refused.
    if (file.size() >= qsizetype(sizeof address.sun_path))
        return nullptr;
    std::memcpy(address.sun_path, file.constData(), file.size());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return nullptr;
    // bind fails while the file exists, even if nobody listens there. A live listener's file would
    // go too, so the caller must have ruled one out.
    unlink(file.constData());
    if (bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(descriptor, QueueLength) != 0) {
        close(descriptor);
        return nullptr;
    }
    return std::make_unique<SocketFile>(descriptor, path, std::move(arrived));
}

QString listenerName(const QString &path) {
    return path;
}

} // namespace vorbix
