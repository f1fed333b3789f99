#include "client/web/display_probe.h"

// Windows has no X display to ask: the system's browser control draws the pages, with
// whatever the graphics driver offers, and nothing here picks how.

namespace vorbix {

bool displayHasOnlySoftwareOpenGL() {
    return false;
}

void closeDisplayProbe() {}

} // namespace vorbix
