#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <vector>

namespace vorbix {

// One mapping of the process, as /proc/self/smaps lists it.
struct MappedRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const MappedRange &) const = default;
};

// The mappings whose pages can leave the process's memory without changing what it
// reads there: private, read-only mappings of files (program code, read-only data)
// that hold no page of their own. Their pages come back from the file, which the
// system keeps cached, on their next use. Anything written, locked or shared stays.
std::vector<MappedRange> droppableMappings(const QByteArray &smaps);

// Gives the free parts of the heap back to the system and drops the droppable
// mappings' pages. The system would reclaim them under pressure anyway; dropped now,
// they no longer count as the client's while it waits beside a game.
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
