/*
 * Queries a list of game servers at the same time over UDP and gathers one result per target.
 * Round::start() makes an Exchange for each target, which looks up the host, binds a socket, sends
 * the conversation's requests and feeds it the replies until a reply, an error or a timer ends it.
 * end() posts the result to Round::exchangeDone(), which counts pending_ down and emits finished()
 * at zero. All of it runs on one event loop without locks, and done_ lets an exchange report just
 * once.
 */
#include "query/round.h"

#include "query/conversation.h"
#include "query/gamespy.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

namespace vorbix::query {

namespace {

// A server that floods its client is not answering. The longest honest answer is a
// GameSpy reply in all its parts, and the retry may bring it twice.
constexpr int MaxDatagrams = 2 * GameSpyConversation::MaxParts + 16;
// The largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP header.
constexpr qint64 MaxDatagramSize = 65507;

// The first IPv4 address wins over any IPv6 one, wherever it stands in the list. A failed lookup
// has no addresses and gives a null address, which resolved() reports as an unknown host.
QHostAddress pickAddress(const QHostInfo &info) {
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

} // namespace

// One target's lookup, socket and conversation.
class Round::Exchange : public QObject {
public:
    Exchange(Round &round, int index)
        : round_(round)
        , index_(index)
        , conversation_(startConversation(round.targets_[index].protocol)) {
        for (QTimer *timer : {&resolveTimer_, &retryTimer_, &answerTimer_}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
        }
        connect(&resolveTimer_, &QTimer::timeout, this, [this] { end(Outcome::UnknownHost); });
        // requests() is asked again at this moment, so a conversation can leave out what it
        // already has.
        connect(&retryTimer_, &QTimer::timeout, this, [this] { send(conversation_->requests()); });
        // A conversation may have enough to count as answered while it still waits for more, such
        // as server information without the player list. That partial status is reported rather
        // than lost.
        connect(&answerTimer_, &QTimer::timeout, this,
                [this] { end(conversation_->answered() ? Outcome::Answered : Outcome::NoAnswer); });
        connect(&socket_, &QUdpSocket::readyRead, this, &Exchange::read);
    }

    // The pending lookup would otherwise go on for a receiver that no longer exists.
    ~Exchange() override {
        if (lookup_ >= 0)
            QHostInfo::abortHostLookup(lookup_);
    }

    void start() {
        resolveTimer_.start(round_.timing_.resolveMs);
        lookup_ = QHostInfo::lookupHost(round_.targets_[index_].host, this, &Exchange::resolved);
    }

private:
    void resolved(const QHostInfo &info) {
        // Nothing is left to abort, so the destructor must not use the old id.
        lookup_ = -1;
        // The resolve timer does not abort the lookup, so its result can still come after the
        // exchange has ended.
        if (done_)
            return;
        resolveTimer_.stop();
        address_ = pickAddress(info);
        const bool v6 = address_.protocol() == QAbstractSocket::IPv6Protocol;
        // Port 0 lets the system choose a free local port. The address family must match the
        // target's, or the socket could not send to it.
        if (address_.isNull() ||
            !socket_.bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0))
            return end(address_.isNull() ? Outcome::UnknownHost : Outcome::NoAnswer);
        // The answer time starts only now, so a slow lookup does not eat into it.
        send(conversation_->requests());
        retryTimer_.start(round_.timing_.retryMs);
        answerTimer_.start(round_.timing_.answerMs);
    }

    void send(const QList<QByteArray> &datagrams) {
        // Restarted at each send, so a first reply that comes after the retry is timed from the
        // retry.
        sent_.start();
        for (const QByteArray &datagram : datagrams)
            socket_.writeDatagram(datagram, address_, round_.targets_[index_].port);
    }

    bool fromServer(const QNetworkDatagram &datagram) const {
        return datagram.senderPort() == round_.targets_[index_].port &&
               datagram.senderAddress().isEqual(address_, QHostAddress::ConvertV4MappedToIPv4);
    }

    void read() {
        while (!done_ && socket_.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_.receiveDatagram(MaxDatagramSize);
            if (!fromServer(datagram))
                continue;
            // Only datagrams from the server itself count; strangers are skipped above and cannot
            // use up the limit.
            if (++datagrams_ > MaxDatagrams)
                return end(Outcome::BadReply);
            QList<QByteArray> followUps;
            const auto step = conversation_->take(datagram.data(), followUps);
            if (step == Conversation::Step::Bad)
                return end(Outcome::BadReply);
            // Only the first accepted datagram sets the ping; later parts would add the time the
            // server takes to send them.
            if (pingMs_ < 0)
                pingMs_ = static_cast<int>(sent_.elapsed());
            if (step == Conversation::Step::Done)
                return end(Outcome::Answered);
            if (!followUps.isEmpty())
                send(followUps);
        }
        // Whatever else waits (from elsewhere, or after the end) is dropped.
        while (socket_.hasPendingDatagrams())
            socket_.receiveDatagram(0);
    }

    void end(Outcome outcome) {
        if (done_)
            return;
        // Set before anything else, so that a late timer, lookup or datagram finds the exchange
        // closed.
        done_ = true;
        for (QTimer *timer : {&resolveTimer_, &retryTimer_, &answerTimer_})
            timer->stop();
        socket_.close();
        // Without an answer the status keeps its defaults: empty map, no players and a ping of -1.
        ServerStatus status;
        if (outcome == Outcome::Answered) {
            status = conversation_->status();
            status.pingMs = qMax(pingMs_, 0);
        }
        status.outcome = outcome;
        // The round may delete this exchange from inside the call.
        QTimer::singleShot(0, &round_, [round = QPointer<Round>(&round_), index = index_, status] {
            if (round)
                round->exchangeDone(index, status);
        });
    }

    Round &round_;
    const int index_;
    std::unique_ptr<Conversation> conversation_;
    QUdpSocket socket_;
    QHostAddress address_;
    QTimer resolveTimer_, retryTimer_, answerTimer_;
    QElapsedTimer sent_;
    int lookup_ = -1;
    int datagrams_ = 0;
    int pingMs_ = -1;
    bool done_ = false;
};

// results_ gets its full size here, so exchangeDone() can write by index in whatever order the
// targets finish. It relies on targets_ being declared, and so moved in, before it.
Round::Round(QList<Target> targets, Timing timing, QObject *parent)
    : QObject(parent)
    , targets_(std::move(targets))
    , timing_(timing)
    , results_(targets_.size()) {}

Round::~Round() = default;

void Round::start() {
    if (isRunning())
        return;
    exchanges_.clear();
    pending_ = static_cast<int>(targets_.size());
    // With no targets finished() is emitted from inside start(), so it must be connected
    // beforehand.
    if (pending_ == 0) {
        emit finished();
        return;
    }
    for (int i = 0; i < targets_.size(); ++i)
        exchanges_.push_back(std::make_unique<Exchange>(*this, i));
    for (auto &exchange : exchanges_)
        exchange->start();
}

// Called from the event loop, not from inside an exchange, so the exchanges may be destroyed here.
// pending_ is already zero when finished() is emitted, so a slot may call start() again.
void Round::exchangeDone(int index, const ServerStatus &status) {
    results_[index] = status;
    if (--pending_ == 0) {
        exchanges_.clear();
        emit finished();
    }
}

} // namespace vorbix::query
