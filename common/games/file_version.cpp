#include "common/games/file_version.h"

namespace vorbix::games {

std::optional<FileVersion> windowsFileVersion(const QString &) {
    return std::nullopt;
}

} // namespace vorbix::games
