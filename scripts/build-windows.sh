#!/usr/bin/env bash
# build-windows.sh [cmake options...]: builds Vorbix for 64-bit Windows with MinGW-w64 and
# leaves build-windows/app/ with Vorbix.exe, vorbix_update.exe and everything they need to
# run from that folder; a release build (-DVORBIX_RELEASE_SERIAL=<serial>
# -DVORBIX_SITE_INI=<the community's>) also build-windows/Vorbix-<version>-setup.exe, the
# installer. Installs what is missing and readies the toolchain first
# (docs/windows-build.md, docs/releasing.md).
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

# Serial 0 holds no release: a build to run and test, never one for players.
serial=$(sed -n 's/^VORBIX_RELEASE_SERIAL:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$serial" = 0 ]; then
    echo "No installer: the build holds no release (VORBIX_RELEASE_SERIAL=0, docs/releasing.md)."
    exit 0
fi
cmake --build "$build" --target vorbix_installer
