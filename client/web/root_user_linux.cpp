/*
 * Judges by the effective user id, so a setuid-root start counts too.
 */
#include "client/web/root_user.h"

#include <unistd.h>

namespace vorbix {

bool runsAsRoot() {
    return geteuid() == 0;
}

} // namespace vorbix
