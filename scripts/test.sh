#!/usr/bin/env bash
# Sets everything up and runs every test: unit, widget (offscreen) and end-to-end (Xvfb),
# then the Windows build's under Wine (scripts/test-windows.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${VORBIX_TEST_BUILD:-$top/build-test}
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DVORBIX_TESTS=ON -DVORBIX_SANITIZE=ON
source "$top/scripts/test-env.sh"
trap 'rm -rf "$vorbix_test_home"' EXIT
# A session bus of their own: without one, Qt's D-Bus clients fork to launch one,
# and a fork inside a sanitized, threaded process can hang on the sanitizer's locks.
dbus-run-session -- ctest --test-dir "$build" --output-on-failure -j2 "$@"

# The tests that involve the version once more, built as the next version (the first step
# of a release, docs/releasing.md), without sanitizers and only their targets: raising
# project(VERSION) keeps them green.
version=$(sed -n 's/^project(Vorbix VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
next=${version%.*}.$((${version##*.} + 1))
version_build=$build-version
version_tests=(update_files_test site_test update_check_test main_window_test
               command_line_e2e_test update_check_e2e_test full_update_e2e_test install_e2e_test
               package_e2e_test release_run_e2e_test)
cmake -S "$top" -B "$version_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORBIX_TESTS=ON \
    -DVORBIX_TEST_VERSION="$next" >/dev/null
cmake --build "$version_build" --target "${version_tests[@]}"
dbus-run-session -- ctest --test-dir "$version_build" --output-on-failure -j2 \
    -R "^(unit|gui|e2e)\.($(IFS='|'; echo "${version_tests[*]}"))\$"
VORBIX_TEST_BUILD=$build bash "$top/scripts/test-windows.sh"
