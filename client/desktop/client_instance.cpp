/*
 * Passes one request from a later start of the program to the running client over a local socket,
 * and one reply back. Both ends compute the same socket name from the user and the app folder.
 * handOver is the sending end and blocks until the reply is complete or a wait fails. In the
 * client, accept passes each connection to read, which calls the handler once a whole request is
 * there and then answers and closes. listen has to succeed before serve is of use, and serve must
 * set the handler before a request is read.
 */
#include "client/desktop/client_instance.h"

#include "client/catalogue/catalogue.h"
#include "client/client_app.h"
#include "client/desktop/local_peer.h"
#include "client/joining/server_list.h"
#include "client/settings/language.h"
#include "client/windows/main_window.h"
#include "common/launcher.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace vorbix {

namespace {

// A request is a few short strings; anything longer is not one of ours.
constexpr qint64 MaxRequestBytes = 64 * 1024;
// In milliseconds. The reply time starts anew with each wait for more bytes.
constexpr int ConnectMs = 2000;
constexpr int ReplyMs = 10000;
// Counted once from acceptance; arriving data does not extend it.
constexpr int IdleConnectionMs = 5000;

// The canonical path makes a folder and a symbolic link to it give the same name. Sixteen hex
// digits, 64 bits of the digest, keep the name short however long the path is. For user 1000 it
// reads "vorbix-1000-" and those digits.
QString instanceName(const QString &appFolder) {
    const QByteArray folder = QDir(appFolder).canonicalPath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256);
    return QStringLiteral("vorbix-%1-%2")
        .arg(thisUserId(), QString::fromLatin1(digest.toHex().left(16)));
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

// disconnectFromServer sends what is still buffered before it closes, where abort would drop the
// reply.
void answer(QLocalSocket *socket, const HandOverReply &reply) {
    QDataStream out(socket);
    out << qint32(reply.exitStatus) << reply.message;
    socket->disconnectFromServer();
}

HandOverReply joinRow(Client &client, const HandOverRequest &request) {
    const catalogue::ServerRow *row = catalogue::rowCalled(request.caption);
    if (!row)
        return {2, QStringLiteral("no server is called \"%1\"").arg(request.caption)};
    const LaunchOutcome outcome =
        client.windows().main->serverList().JoinServer(*row, request.password);
    if (outcome == LaunchOutcome::Started)
        return {};
    const LaunchReason reason = launchReason(outcome);
    return {1,
            activeLanguage(client) == language::Language::English ? reason.english : reason.czech};
}

} // namespace

ClientInstance::ClientInstance(const QString &appFolder, QObject *parent)
    : QObject(parent)
    , name_(instanceName(appFolder))
    , server_(new QLocalServer(this)) {
    // handOver sets the same option on its socket; with it on one end only, the two would not meet
    // under this name.
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
}

bool ClientInstance::listen() {
    return server_->listen(name_);
}

// The handler is stored first because accept can read and answer a request at once. The direct
// call picks up connections made between listen and serve, whose signal had no receiver.
void ClientInstance::serve(std::function<HandOverReply(const HandOverRequest &)> handler) {
    handler_ = std::move(handler);
    connect(server_, &QLocalServer::newConnection, this, &ClientInstance::accept);
    accept();
}

void ClientInstance::accept() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        // Connected before the peer is checked, so a socket aborted below is freed as well.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(IdleConnectionMs, socket, &QLocalSocket::abort);
        // Bytes that came before readyRead was connected may raise no further signal. With nothing
        // there yet, read just returns.
        read(socket);
    }
}

void ClientInstance::read(QLocalSocket *socket) {
    QDataStream in(socket);
    // A request can arrive in pieces. When it is still short, the failed commit puts the bytes
    // back and the next readyRead starts again from its beginning; past 65536 waiting bytes the
    // connection is dropped.
    in.startTransaction();
    HandOverRequest request;
    const bool known = readRequest(in, request);
    if (!in.commitTransaction()) {
        if (socket->bytesAvailable() > MaxRequestBytes)
            socket->abort();
        return;
    }
    if (!known) {
        socket->abort();
        return;
    }
    answer(socket, handler_(request));
}

std::optional<HandOverReply> handOver(const QString &appFolder, const HandOverRequest &request) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(instanceName(appFolder));
    // The peer is checked before anything is written, because a request may carry a password.
    if (!socket.waitForConnected(ConnectMs) || !peerIsThisUser(socket.socketDescriptor()))
        return std::nullopt;
    QDataStream stream(&socket);
    stream << request;
    socket.flush();
    HandOverReply reply;
    for (;;) {
        stream.startTransaction();
        qint32 status = 0;
        stream >> status >> reply.message;
        if (stream.commitTransaction()) {
            reply.exitStatus = status;
            return reply;
        }
        // Running out of time and a connection closed before the whole reply both end here with no
        // reply.
        if (!socket.waitForReadyRead(ReplyMs))
            return std::nullopt;
    }
}

HandOverReply serveHandOver(Client &client, const HandOverRequest &request) {
    TForm1 *main = client.windows().main;
    // The lambda holds its own copy of the request, since the caller's is gone by the time the
    // signal comes.
    if (main->startingUp()) {
        // The settings are not loaded yet: the request waits for the end of the start-up.
        QObject::connect(
            main, &TForm1::startedUp, main, [&client, request] { serveHandOver(client, request); },
            Qt::SingleShotConnection);
        // The sender is told 0 now; the reply of the postponed call goes nowhere.
        return {};
    }
    if (request.kind == HandOverRequest::Kind::Join)
        return joinRow(client, request);
    main->bringUp();
    return {};
}

} // namespace vorbix
