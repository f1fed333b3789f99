// The pieces that keep one client per user and app folder, on this system's own local
// connections (Unix sockets, or named pipes on Windows): the lock, the listener, and the
// name at its path that later starts connect to.

#include "client/desktop/local_listener.h"
#include "client/desktop/local_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vorbix {
namespace {

// Runs this thread's event loop by hand, because the listener and the sockets here live in the
// test's own thread and would not move on while it slept. The condition is looked at before the
// deadline, so one that already holds succeeds even with ms at 0, and a change made by the last
// round of events still counts.
bool waitFor(const std::function<bool()> &condition, int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class LocalInstance : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    // Built from dir, so dir has to stay declared above both paths.
    const QString lockPath = dir.filePath(QStringLiteral("vorbix-0123456789abcdef.lock"));
    const QString socketPath = dir.filePath(QStringLiteral("vorbix-0123456789abcdef.socket"));
};

// Each ProcessLock opens the file anew: two in one process stand as two processes do.
TEST_F(LocalInstance, ALockKeepsEveryOtherOutUntilItsHolderGoes) {
    // Held by pointer so that the test can end this lock midway while later lives on.
    auto holder = std::make_unique<ProcessLock>(lockPath);
    ProcessLock later(lockPath);
    ASSERT_TRUE(holder->acquire());

    EXPECT_FALSE(later.acquire());
    EXPECT_TRUE(ProcessLock(lockPath).heldElsewhere());

    holder.reset();
    EXPECT_FALSE(ProcessLock(lockPath).heldElsewhere());
    EXPECT_TRUE(later.acquire()) << "the start that failed once takes it on its second try";
}

TEST_F(LocalInstance, ALookAtALockThatNobodyHoldsLeavesItFree) {
    EXPECT_FALSE(ProcessLock(lockPath).heldElsewhere());
    EXPECT_FALSE(QFile::exists(lockPath)) << "looking made the file";

    ProcessLock first(lockPath);
    ASSERT_TRUE(first.acquire());
    // This probe is gone again before second tries, so second's failure also shows that the look
    // did not cost first its lock.
    const bool held = ProcessLock(lockPath).heldElsewhere();
    ProcessLock second(lockPath);
    EXPECT_TRUE(held);
    EXPECT_FALSE(second.acquire());
}

class Listening : public LocalInstance {
protected:
    // A later start's connection, once the listener has taken it.
    QLocalSocket *connect(QLocalSocket &asker) {
        // Sockets are added to taken and not removed, so a size above this one means that the new
        // connection has arrived.
        const std::size_t before = taken.size();
        asker.connectToServer(listenerName(socketPath));
        if (!asker.waitForConnected(2000) || !waitFor([&] { return taken.size() > before; }))
            return nullptr;
        return taken.back();
    }

    // A failed ASSERT leaves this helper but not the test that called it.
    void listen(int maxConnections) {
        listener = std::make_unique<LocalListener>(maxConnections);
        ASSERT_TRUE(listener->listen(socketPath));
        listener->onConnection([this](QLocalSocket *socket) { taken.push_back(socket); });
    }

    std::unique_ptr<LocalListener> listener;
    // An entry turns null when its socket is deleted but keeps its place, so the size counts the
    // connections taken so far, closed ones included.
    std::vector<QPointer<QLocalSocket>> taken;
};

TEST_F(Listening, ALaterStartReachesTheListenerByTheNameAtItsPathAndBothAreThisUser) {
    listen(4);
    QLocalSocket asker;
    QLocalSocket *served = connect(asker);
    ASSERT_NE(served, nullptr);

    EXPECT_TRUE(peerIsThisUser(asker.socketDescriptor()));
    EXPECT_TRUE(peerIsThisUser(served->socketDescriptor()));
    asker.write("join");
    // A local connection is a stream and may deliver in parts, so the wait is for all 4 bytes
    // before they are read.
    ASSERT_TRUE(waitFor([&] { return served->bytesAvailable() == 4; }));
    EXPECT_EQ(served->readAll(), "join");
    served->write("joined");
    ASSERT_TRUE(waitFor([&] { return asker.bytesAvailable() == 6; }));
    EXPECT_EQ(asker.readAll(), "joined");
}

// What the client asks before it starts a game for a later start.
TEST_F(Listening, AnAskerThatGaveUpIsSeenAtOnce) {
    listen(4);
    QLocalSocket asker;
    QPointer<QLocalSocket> served = connect(asker);
    ASSERT_NE(served, nullptr);
    // Copied now, because served may be deleted once the asker is gone.
    const qintptr descriptor = served->socketDescriptor();
    EXPECT_FALSE(peerHasHungUp(descriptor));

    asker.abort();
    // Sleeps without running events, unlike waitFor: the hang-up has to show on the descriptor
    // itself, before Qt gets a turn to notice it and close the socket.
    const QDeadlineTimer deadline(2000);
    while (!peerHasHungUp(descriptor) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(peerHasHungUp(descriptor));
    EXPECT_TRUE(waitFor([&] { return served.isNull(); })) << "the closed connection stayed";
}

TEST_F(Listening, AtItsCapALaterConnectionWaitsUntilOneCloses) {
    listen(1);
    QLocalSocket first;
    QPointer<QLocalSocket> served = connect(first);
    ASSERT_NE(served, nullptr);

    QLocalSocket second;
    second.connectToServer(listenerName(socketPath));
    // The cap holds back the taking, not the connecting: the second asker is connected and can
    // write while the listener's only place is in use.
    ASSERT_TRUE(second.waitForConnected(2000));
    second.write("waiting");
    EXPECT_FALSE(waitFor([&] { return taken.size() > 1; }, 500)) << "taken beyond the cap";

    first.abort();
    // The first entry stays in taken as a null pointer, so the second connection makes the size 2.
    ASSERT_TRUE(waitFor([&] { return taken.size() == 2 && taken.back(); }));
    QLocalSocket &socket = *taken.back();
    ASSERT_TRUE(waitFor([&socket] { return socket.bytesAvailable() == 7; }));
    EXPECT_EQ(socket.readAll(), "waiting");
}

TEST_F(Listening, WhatACrashedListenerLeftAtThePathIsReplaced) {
    // A plain file holding a pipe name lies where listen wants to put its own; listen has to
    // succeed over it and the asker must reach the new listener.
    QFile left(socketPath);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("\\\\.\\pipe\\vorbix-ffffffffffffffffffffffffffffffff");
    left.close();

    listen(4);
    QLocalSocket asker;
    EXPECT_NE(connect(asker), nullptr);
}

TEST_F(Listening, AListenerThatGoesTakesItsNameWithIt) {
    listen(4);
    listener.reset();

    QLocalSocket asker;
    asker.connectToServer(listenerName(socketPath));
    EXPECT_FALSE(asker.waitForConnected(500));
    // A socket file left with nobody behind it would be refused instead, so this error shows that
    // the name itself is gone.
    EXPECT_EQ(asker.error(), QLocalSocket::ServerNotFoundError);
}

} // namespace
} // namespace vorbix
