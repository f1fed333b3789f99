#pragma once

namespace vorbix {

// Whether the program runs as the system's administrator (root), where the web
// engine's sandbox refuses to run.
bool runsAsRoot();

} // namespace vorbix
