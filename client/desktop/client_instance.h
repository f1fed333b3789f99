#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vorbix {

class Client;

// What a later start of the program asks of the client that runs.
struct HandOverRequest {
    enum class Kind : qint32 { BringUp = 1, Join = 2 };
    Kind kind = Kind::BringUp;
    QString caption;                 // the row of a join
    std::optional<QString> password; // a join's --password
};

// The running client's answer: exit status 0, or 1 and why.
struct HandOverReply {
    int exitStatus = 0;
    QString message;
};

// One client per player and app folder: the first start listens under a name of its
// user and app folder, later starts hand their request over to it and end. The name
// lives in the abstract namespace, so a client that crashed leaves nothing behind.
class ClientInstance : public QObject {
public:
    explicit ClientInstance(const QString &appFolder, QObject *parent = nullptr);

    // Claims the name: false when a client holds it already.
    bool listen();
    // Serves the requests of later starts; until it is set they wait.
    void serve(std::function<HandOverReply(const HandOverRequest &)> handler);

private:
    void accept();
    void read(QLocalSocket *socket);

    QString name_;
    QLocalServer *server_;
    std::function<HandOverReply(const HandOverRequest &)> handler_;
};

// From a later start: the running client's reply, or nothing when no client of this
// user and app folder runs.
std::optional<HandOverReply> handOver(const QString &appFolder, const HandOverRequest &request);

// What the running client does with a request: its main window comes up, or the row
// joins as a click on its join button does, once the start-up is over.
HandOverReply serveHandOver(Client &client, const HandOverRequest &request);

} // namespace vorbix
