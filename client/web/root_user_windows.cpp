#include "client/web/root_user.h"

// Windows has no root: an administrator's program, elevated or not, is no user whom the
// system's browser control refuses.

namespace vorbix {

bool runsAsRoot() {
    return false;
}

} // namespace vorbix
