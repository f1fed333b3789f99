/*
 * Keeps the last read of the launchers' records, so that current() can answer from memory even
 * while another thread is in readAgain().
 */
#include "common/games/game_records.h"

namespace vorbix::games {

GameRecords::GameRecords(Places places)
    : places_(std::move(places)) {}

FoundGames GameRecords::current() {
    {
        const std::lock_guard lock(mutex_);
        if (last_)
            return *last_;
    }
    return readAgain();
}

FoundGames GameRecords::readAgain() {
    // Held for the whole read, while mutex_ is taken only for the copies.
    const std::lock_guard oneRead(reading_);
    LastFinds lastFinds;
    {
        const std::lock_guard lock(mutex_);
        lastFinds = lastFinds_;
    }
    FoundGames found = findGames(places_, &lastFinds);
    const std::lock_guard lock(mutex_);
    lastFinds_ = lastFinds;
    last_ = found;
    return found;
}

std::optional<Owner> GameRecords::ownerOf(const QString &file) {
    return current().ownerOf(file);
}

} // namespace vorbix::games
