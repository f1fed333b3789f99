#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace vorbix {

// Gives the free parts of the heap back to the system, and the pages that the
// process can do without until their next use: on Linux the droppable mappings' pages
// (smaps.h), on Windows the whole working set, trimmed. The system would reclaim them
// under pressure anyway; given back now, they no longer count as the client's while it
// waits beside a game.
void releaseIdleMemory();

// While the client is minimised: releases its idle memory once the pages have gone
// to sleep, and again now and then, since timers and the engine's own threads touch
// some code meanwhile.
class IdleMemoryKeeper : public QObject {
public:
    static constexpr std::chrono::seconds Settle{5};
    static constexpr std::chrono::seconds Repeat{30};

    explicit IdleMemoryKeeper(QObject *parent = nullptr);
    void setIdle(bool idle);

private:
    QTimer timer_;
};

} // namespace vorbix
