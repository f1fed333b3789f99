#pragma once

#include <QtGlobal>

namespace vorbix {

// The release this build is: its version is CMake's project(VERSION), its serial
// VORBIX_RELEASE_SERIAL (0: a build that holds no signed release). Both are defined in
// the generated release_info.cpp, so that a new release rebuilds that one file.
extern const char ClientVersion[];
extern const quint64 BuiltSerial;

inline constexpr char UpdaterVersion[] = "1.1.1112";

} // namespace vorbix
