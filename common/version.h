/*
 * Client and updater carry separate version strings, fixed at compile time.
 */
#pragma once

namespace vorbix {

inline constexpr char ClientVersion[] = "1.8.3";
inline constexpr char UpdaterVersion[] = "1.1.1112";

} // namespace vorbix
