#pragma once

namespace vorbix {

// A widget whose dynamic property of this name is true gets its keyboard and mouse input
// while a download waits (a window's close control, whose close ends the download).
inline constexpr char PassesHeldInput[] = "vorbixPassesHeldInput";

// Every download of this program holds the user's input back from its widgets while it
// waits; called once, after the application object is made.
void holdInputDuringDownloads();

} // namespace vorbix
