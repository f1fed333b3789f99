#include "common/games/wine_prefixes.h"

namespace vorbix::games {

Finds findPrefixGames(const Places &, const QList<OwnedFolder> &) {
    return {};
}

} // namespace vorbix::games
