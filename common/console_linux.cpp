#include "common/console.h"

namespace vorbix {

void attachToStartingConsole() {}

} // namespace vorbix
