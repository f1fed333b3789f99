#pragma once

namespace vorbix {

// A command's output goes to the console it was started from. A Windows program with
// windows has none of its own: standard output and error that the starter did not
// redirect go to its console, if it has one. Linux programs have it already.
void attachToStartingConsole();

} // namespace vorbix
