#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace vorbix::test {

// A site on 127.0.0.1 that takes every connection and reads every request but never
// answers, as a web server whose back end hangs does. It runs on the thread that made it,
// whose event loop a waiting download keeps running. Remembers each request line.
class SilentServer {
public:
    SilentServer() {
        if (!server_.listen(QHostAddress::LocalHost))
            throw std::runtime_error("the silent server cannot listen");
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { readRequests(*socket); });
        });
    }

    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    // "GET /path HTTP/1.1", in the order they came.
    const QList<QByteArray> &requests() const { return requests_; }

private:
    void readRequests(QTcpSocket &socket) {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine().trimmed();
            if (line.startsWith("GET "))
                requests_.append(line);
        }
    }

    QTcpServer server_;
    QList<QByteArray> requests_;
};

} // namespace vorbix::test
