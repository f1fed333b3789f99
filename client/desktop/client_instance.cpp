#include "client/desktop/client_instance.h"

#include "client/catalogue/catalogue.h"
#include "client/client_app.h"
#include "client/desktop/local_listener.h"
#include "client/desktop/local_peer.h"
#include "client/joining/server_list.h"
#include "client/settings/language.h"
#include "client/windows/main_window.h"
#include "common/launcher.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace vorbix {

namespace {

// A request is a few short strings; anything longer is not one of ours.
constexpr qint64 MaxRequestBytes = 64 * 1024;
constexpr int MaxConnections = 16;
constexpr int ConnectMs = 2000;
constexpr int RequestMs = 1000;
// The client says it is at work this often; a later start that hears nothing for the
// silence limit takes the client for stopped or frozen.
constexpr int WorkingMs = 1000;
constexpr int SilenceMs = 10000;
// The status of the records that say the client is at work on a request.
constexpr qint32 Working = -1;
const QString HeartbeatName = QStringLiteral("heartbeat");
const QString RequestWaitName = QStringLiteral("request-wait");

void say(const QString &text) {
    std::fprintf(stderr, "Vorbix: %s\n", qUtf8Printable(text));
}

struct InstancePaths {
    QString socket;
    QString lock;
};

// The folder is the user's own; the name tells app folders apart.
std::optional<InstancePaths> instancePaths(const QString &appFolder, QString &refusal) {
    const std::optional<QString> folder = privateFolder(refusal);
    if (!folder)
        return std::nullopt;
    const QByteArray path = QDir(appFolder).canonicalPath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256);
    const QString base = *folder + QStringLiteral("/vorbix-") + digest.toHex().left(16);
    return InstancePaths{base + QStringLiteral(".socket"), base + QStringLiteral(".lock")};
}

// Order and types must match readRequest. The password string is written even when there is none,
// so the layout stays the same and the flag before it tells the two apart.
QDataStream &operator<<(QDataStream &out, const HandOverRequest &request) {
    return out << qint32(request.kind) << request.caption << request.password.has_value()
               << request.password.value_or(QString());
}

// The result says whether the kind is known and means something only after the transaction is
// committed: with too few bytes the values are incomplete.
bool readRequest(QDataStream &in, HandOverRequest &request) {
    qint32 kind = 0;
    bool hasPassword = false;
    QString password;
    in >> kind >> request.caption >> hasPassword >> password;
    request.kind = HandOverRequest::Kind(kind);
    if (hasPassword)
        request.password = password;
    return kind == qint32(HandOverRequest::Kind::BringUp) ||
           kind == qint32(HandOverRequest::Kind::Join);
}

void writeRecord(QLocalSocket *socket, qint32 status, const QString &message) {
    QDataStream out(socket);
    out << status << message;
}

void dropConnection(QLocalSocket *socket) {
    socket->abort();
    socket->deleteLater();
}

HandOverReply noAnswer() {
    return {1, QStringLiteral("the running Vorbix did not answer in time; nothing was started")};
}

HandOverReply failure(Client &client, const LaunchReason &reason) {
    return {1,
            activeLanguage(client) == language::Language::English ? reason.english : reason.czech};
}

LaunchReason joinLockedOut() {
    return {QStringLiteral("Připojení na server právě probíhá a seznam serverů je na 7 sekund "
                           "zamčený; nic nebylo spuštěno."),
            QStringLiteral("A join is under way and the server list is locked for 7 seconds; "
                           "nothing was started.")};
}

// The holder of the name may be between taking its lock and listening.
bool connectToClient(QLocalSocket &socket, const InstancePaths &paths) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        socket.connectToServer(listenerName(paths.socket));
        if (socket.waitForConnected(ConnectMs))
            return peerIsThisUser(socket.socketDescriptor());
        if (socket.error() == QLocalSocket::SocketTimeoutError || clock.hasExpired(ConnectMs))
            return false;
        QThread::msleep(50);
    }
}

HandOverReply awaitReply(QLocalSocket &socket) {
    QDataStream stream(&socket);
    for (;;) {
        stream.startTransaction();
        qint32 status = 0;
        QString message;
        stream >> status >> message;
        if (!stream.commitTransaction()) {
            if (!socket.waitForReadyRead(SilenceMs))
                return noAnswer();
        } else if (status != Working) {
            return {status, message};
        }
    }
}

// The game is the client's once it takes the request; the answer comes when the game
// has lasted its first seconds or ended before.
void joinRow(Client &client, const HandOverRequest &request, HandOverAsker asker) {
    const catalogue::ServerRow *row = catalogue::rowCalled(request.caption);
    if (!row) {
        asker.answer({2, QStringLiteral("no server is called \"%1\"").arg(request.caption)});
        return;
    }
    // As a click on a locked join button, a join handed over meanwhile starts nothing:
    // queued joins start one game.
    ServerList &list = client.windows().main->serverList();
    if (list.lockedOut()) {
        asker.answer(failure(client, joinLockedOut()));
        return;
    }
    const LaunchOutcome outcome =
        list.JoinServer(*row, request.password, [&client, asker](const EarlyEnd &end) mutable {
            asker.answer(end.failed() ? failure(client, earlyEndReason(end)) : HandOverReply{});
        });
    if (outcome != LaunchOutcome::Started) {
        asker.answer(failure(client, launchReason(outcome)));
        return;
    }
    whenEarlyEndWindowPasses(client.windows().main, EarlyEndClock::now(),
                             [asker]() mutable { asker.answer({}); });
}

} // namespace

HandOverAsker::HandOverAsker(QLocalSocket *socket)
    : socket_(socket) {}

bool HandOverAsker::waiting() const {
    return socket_ && socket_->state() == QLocalSocket::ConnectedState &&
           !peerHasHungUp(socket_->socketDescriptor());
}

void HandOverAsker::answer(const HandOverReply &reply) {
    if (!waiting())
        return;
    delete socket_->findChild<QTimer *>(HeartbeatName);
    writeRecord(socket_, reply.exitStatus, reply.message);
    socket_->disconnectFromServer();
}

ClientInstance::ClientInstance(const QString &appFolder, QObject *parent)
    : QObject(parent)
    , appFolder_(appFolder) {}

ClientInstance::~ClientInstance() = default;

std::optional<int> ClientInstance::becomeClientOrHandOver() {
    // A client that ends just then leaves the name free for a second try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (claim())
            return std::nullopt;
        if (const std::optional<HandOverReply> reply = handOver(appFolder_, HandOverRequest())) {
            if (!reply->message.isEmpty())
                say(reply->message);
            return reply->exitStatus;
        }
    }
    return std::nullopt;
}

// True when this start is the client: it holds the name, or no name can be had here.
bool ClientInstance::claim() {
    QString refusal;
    const std::optional<InstancePaths> paths = instancePaths(appFolder_, refusal);
    if (!paths) {
        say(refusal + QStringLiteral("; later starts cannot hand over to this client"));
        return true;
    }
    if (!lock_)
        lock_ = std::make_unique<ProcessLock>(paths->lock);
    if (!lock_->acquire())
        return false;
    listener_ = new LocalListener(MaxConnections, this);
    if (!listener_->listen(paths->socket))
        say(paths->socket + QStringLiteral(" cannot be listened on; later starts wait in vain"));
    return true;
}

void ClientInstance::serve(HandOverHandler handler) {
    handler_ = std::move(handler);
    if (listener_)
        listener_->onConnection([this](QLocalSocket *socket) { accept(socket); });
}

void ClientInstance::accept(QLocalSocket *socket) {
    if (!peerIsThisUser(socket->socketDescriptor())) {
        dropConnection(socket);
        return;
    }
    // Our later starts write their request at once; a connection that does not is closed.
    auto *idle = new QTimer(socket);
    idle->setObjectName(RequestWaitName);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, [socket] { dropConnection(socket); });
    idle->start(RequestMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    read(socket);
}

void ClientInstance::read(QLocalSocket *socket) {
    QDataStream in(socket);
    in.startTransaction();
    HandOverRequest request;
    const bool known = readRequest(in, request);
    if (!in.commitTransaction()) {
        if (socket->bytesAvailable() > MaxRequestBytes)
            dropConnection(socket);
        return;
    }
    if (!known) {
        dropConnection(socket);
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    delete socket->findChild<QTimer *>(RequestWaitName);
    auto *heartbeat = new QTimer(socket);
    heartbeat->setObjectName(HeartbeatName);
    connect(heartbeat, &QTimer::timeout, socket,
            [socket] { writeRecord(socket, Working, QString()); });
    heartbeat->start(WorkingMs);
    handler_(request, HandOverAsker(socket));
}

std::optional<HandOverReply> handOver(const QString &appFolder, const HandOverRequest &request) {
    QString refusal;
    const std::optional<InstancePaths> paths = instancePaths(appFolder, refusal);
    if (!paths || !ProcessLock(paths->lock).heldElsewhere())
        return std::nullopt;
    // A client holds the name: the request is its alone, answered or not.
    QLocalSocket socket;
    if (!connectToClient(socket, *paths))
        return noAnswer();
    QDataStream out(&socket);
    out << request;
    socket.flush();
    return awaitReply(socket);
}

void serveHandOver(Client &client, const HandOverRequest &request, HandOverAsker asker) {
    TForm1 *main = client.windows().main;
    if (main->startingUp()) {
        // The settings are not loaded yet: the request waits for the end of the start-up.
        QObject::connect(
            main, &TForm1::startedUp, main,
            [&client, request, asker] { serveHandOver(client, request, asker); },
            Qt::SingleShotConnection);
        return;
    }
    if (request.kind == HandOverRequest::Kind::BringUp) {
        main->bringUp();
        asker.answer({});
        return;
    }
    // One that gave up meanwhile said so to its caller: nothing starts for it.
    if (asker.waiting())
        joinRow(client, request, asker);
}

} // namespace vorbix
