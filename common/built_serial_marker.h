#pragma once

// The serial a program was built with, also as text in its program file: this marker, the
// decimal digits, a NUL. A reader that may not run the program (the Debian package's
// starter, deciding whether a player's folder is older than the package) finds it there.
#define VORBIX_BUILT_SERIAL_MARKER "VorbixBuiltSerial="
