#pragma once

#include "common/games/game_finder.h"

#include <mutex>

namespace vorbix::games {

// The launchers' records, read when first needed and then reused: a join asks the last
// read, and the settings window reads anew when it opens, off the GUI thread. A source
// that cannot be read at that moment keeps what it gave before. Safe to use from several
// threads.
class GameRecords {
public:
    explicit GameRecords(Places places);

    // The last read; reads now when there was none.
    FoundGames current();
    // Reads the records anew and keeps what they say.
    FoundGames readAgain();
    // Who starts a file, from the last read.
    std::optional<Owner> ownerOf(const QString &file);

    const Places &places() const { return places_; }

private:
    const Places places_;
    std::mutex reading_; // one read at a time
    std::mutex mutex_;   // guards last_ and lastFinds_
    std::optional<FoundGames> last_;
    LastFinds lastFinds_;
};

} // namespace vorbix::games
