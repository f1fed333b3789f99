#!/usr/bin/env bash
# build-windows.sh [cmake options...]: builds Vorbix for 64-bit Windows with MinGW-w64 and
# leaves build-windows/app/ with Vorbix.exe, vorbix_update.exe and everything they need to
# run from that folder. Installs what is missing and readies the toolchain first
# (docs/windows-build.md).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORBIX_WINDOWS_BUILD:-$top/build-windows}
# shellcheck source=windows-prepare.sh
source "$top/scripts/windows-prepare.sh"

[ -f "$build/build.ninja" ] ||
    "$VORBIX_MINGW_QT/bin/qt-cmake" -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVORBIX_HOST_TOOLS="$VORBIX_WINDOWS_HOST_TOOLS" "$@"
cmake --build "$build"
echo "Windows app folder: $build/app"
