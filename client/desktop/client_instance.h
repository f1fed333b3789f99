#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace vorbix {

class Client;
class LocalListener;
class ProcessLock;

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

// The later start that asked: it hears that the client is at work until it is
// answered, once; one that has given up gets nothing started for it.
class HandOverAsker {
public:
    explicit HandOverAsker(QLocalSocket *socket);
    bool waiting() const;
    void answer(const HandOverReply &reply);

private:
    QPointer<QLocalSocket> socket_;
};

using HandOverHandler = std::function<void(const HandOverRequest &, HandOverAsker)>;

// One client per player and app folder: the first start holds the name of its user and
// app folder (a lock and a socket, or on Windows a pipe that a file names, in a folder
// only the user may enter), later starts hand their request over to it and end. A
// client that crashed blocks nothing: the next one replaces what it left.
class ClientInstance : public QObject {
public:
    explicit ClientInstance(const QString &appFolder, QObject *parent = nullptr);
    ~ClientInstance() override;

    // This start becomes the client (nothing), or hands over to the one that runs and
    // ends with the returned exit status.
    std::optional<int> becomeClientOrHandOver();
    // Serves the requests of later starts; until it is set they wait.
    void serve(HandOverHandler handler);

private:
    bool claim();
    void accept(QLocalSocket *socket);
    void read(QLocalSocket *socket);

    QString appFolder_;
    std::unique_ptr<ProcessLock> lock_;
    LocalListener *listener_ = nullptr;
    HandOverHandler handler_;
};

// From a later start: the running client's reply (a plain failure when it does not
// answer in time), or nothing when no client of this user and app folder runs.
std::optional<HandOverReply> handOver(const QString &appFolder, const HandOverRequest &request);

// What the running client does with a request: its main window comes up, or the row
// joins as a click on its join button does, once the start-up is over; a join is
// answered when the game's first seconds are over or it ended before.
void serveHandOver(Client &client, const HandOverRequest &request, HandOverAsker asker);

} // namespace vorbix
