#include "common/console.h"

namespace vorbix {

// A Linux program writes to the terminal it was started from as it is.
void attachToStartingConsole() {}

} // namespace vorbix
