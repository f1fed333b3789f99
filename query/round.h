#pragma once

#include "query/server_status.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace vorbix::query {

// A server to ask: its host name (or address), its query port and protocol.
struct Target {
    QString host;
    quint16 port = 0;
    Protocol protocol = Protocol::A2s;
};

struct Timing {
    int answerMs = 1500;  // answers that arrive later than this after the first send are lost
    int retryMs = 750;    // what is still missing is asked for once more
    int resolveMs = 2000; // a host name that takes longer counts as unknown
};

// One round: all targets asked at once on the event loop of the calling thread,
// each on a socket of its own that takes datagrams only from its server's address
// and port. Never blocks; finished() comes once every target has its outcome.
class Round : public QObject {
    Q_OBJECT
public:
    explicit Round(QList<Target> targets, Timing timing = {}, QObject *parent = nullptr);
    ~Round() override;

    // Starts a new round unless one is running; the last results stay until then.
    void start();
    bool isRunning() const { return pending_ > 0; }
    const QList<Target> &targets() const { return targets_; }
    // One per target, in the targets' order.
    const QList<ServerStatus> &results() const { return results_; }

signals:
    void finished();

private:
    class Exchange;
    void exchangeDone(int index, const ServerStatus &status);

    QList<Target> targets_;
    Timing timing_;
    QList<ServerStatus> results_;
    std::vector<std::unique_ptr<Exchange>> exchanges_;
    int pending_ = 0;
};

} // namespace vorbix::query
