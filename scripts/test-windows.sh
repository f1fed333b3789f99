#!/usr/bin/env bash
# Builds Vorbix and its GUI-free unit tests for Windows and runs them under Wine: the unit
# tests through CTest in a Wine prefix of their own below the build folder (made by the first
# run, then kept), then the Windows client, an update of it and its installer end to end under
# Xvfb, driven by the Linux test build's windows_client_e2e_test, windows_update_e2e_test and
# windows_installer_e2e_test.
#     scripts/test-windows.sh [ctest options...]
# The build folder is build-windows-test (VORBIX_WINDOWS_TEST_BUILD), the Linux test build
# build-test (VORBIX_TEST_BUILD); the toolchain is readied as build-windows.sh readies it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORBIX_WINDOWS_TEST_BUILD:-$top/build-windows-test}
linux_build=${VORBIX_TEST_BUILD:-$top/build-test}
# shellcheck source=windows-prepare.sh
source "$top/scripts/windows-prepare.sh"
toolchain=$VORBIX_MINGW_QT

# Debian's libcpp-httplib-dev keeps the library's code in a Linux library: the whole
# header comes from Debian's source package of the same version.
httplib=$(windows_debian_source libcpp-httplib-dev cpp-httplib "$build/deps")

[ -f "$build/build.ninja" ] ||
    "$toolchain/bin/qt-cmake" -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVORBIX_TESTS=ON -DVORBIX_HTTPLIB_SOURCE="$httplib" \
        -DVORBIX_HOST_TOOLS="$VORBIX_WINDOWS_HOST_TOOLS" >/dev/null
cmake --build "$build"

# The unit tests need no display: none may open a window on the desktop of whoever runs them.
(unset DISPLAY WAYLAND_DISPLAY; ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@")

# The client, an update and the installer end to end, from the Linux test build (configured
# by scripts/test.sh).
[ -f "$linux_build/build.ninja" ] ||
    "$top/scripts/build.sh" "$linux_build" -DCMAKE_BUILD_TYPE=Debug -DVORBIX_TESTS=ON \
        -DVORBIX_SANITIZE=ON
end_to_end=(windows_client_e2e_test windows_update_e2e_test)
cmake --build "$linux_build" --target "${end_to_end[@]}" windows_installer_e2e_test
source "$top/scripts/test-env.sh"
trap 'rm -rf "$vorbix_test_home"' EXIT
for test in "${end_to_end[@]}"; do
    VORBIX_WINDOWS_APP_DIR=$build/app "$top/scripts/with-display.sh" "$linux_build/tests/$test"
done
VORBIX_WINDOWS_BUILD_DIR=$build "$top/scripts/with-display.sh" \
    "$linux_build/tests/windows_installer_e2e_test"
