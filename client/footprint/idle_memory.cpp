/*
 * A single timer releases memory after Settle, then after each Repeat, until setIdle(false) stops
 * it.
 */
#include "client/footprint/idle_memory.h"

namespace vorbix {

IdleMemoryKeeper::IdleMemoryKeeper(QObject *parent)
    : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        releaseIdleMemory();
        timer_.start(Repeat);
    });
}

void IdleMemoryKeeper::setIdle(bool idle) {
    // Repeated idle calls leave a running timer alone.
    if (!idle)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start(Settle);
}

} // namespace vorbix
