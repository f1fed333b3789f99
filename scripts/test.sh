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
VORBIX_TEST_BUILD=$build bash "$top/scripts/test-windows.sh"
