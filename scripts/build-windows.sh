#!/usr/bin/env bash
# build-windows.sh [cmake options...]: builds Vorbix for 64-bit Windows with MinGW-w64 and
# leaves build-windows/app/ with Vorbix.exe, vorbix_update.exe and everything they need to
# run from that folder. Installs what is missing and readies the toolchain first
# (docs/windows-build.md); the host tools that the build runs (the cues, the icon) come from
# a Linux build of their own in build-windows-host.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORBIX_WINDOWS_BUILD:-$top/build-windows}
host=${VORBIX_WINDOWS_HOST_BUILD:-$top/build-windows-host}

"$top/scripts/setup.sh"
# shellcheck source=windows-toolchain.sh
source "$top/scripts/windows-toolchain.sh"
bash "$top/scripts/build-mingw-qtsvg.sh"

[ -f "$host/build.ninja" ] || cmake -S "$top" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$host" --target vorbix_make_cues vorbix_make_icons

# The toolchain's own pkg-config files, never the host's.
export PKG_CONFIG_LIBDIR=$VORBIX_MINGW_QT/lib/pkgconfig
[ -f "$build/build.ninja" ] ||
    "$VORBIX_MINGW_QT/bin/qt-cmake" -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVORBIX_HOST_TOOLS="$host/tools" "$@"
cmake --build "$build"
echo "Windows app folder: $build/app"
