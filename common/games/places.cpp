#include "common/games/found_game.h"

#include <QDir>

namespace vorbix::games {

Places Places::ofThisUser() {
    return {QDir::cleanPath(QDir::homePath()), qEnvironmentVariable("WINEPREFIX"),
            QStringLiteral("/")};
}

} // namespace vorbix::games
