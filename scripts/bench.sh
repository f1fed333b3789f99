#!/usr/bin/env bash
# Builds the benchmarks (Release, with tests) in build-bench and runs every bench_*
# executable there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORBIX_BENCH_BUILD:-$top/build-bench}

"$top/scripts/setup.sh"
[ -f "$build/build.ninja" ] ||
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORBIX_TESTS=ON
# Only the benchmarks (and what they need), not every test.
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p')
if [ ${#targets[@]} -eq 0 ]; then
    echo "bench: no benchmarks found" >&2
    exit 1
fi
cmake --build "$build" --target "${targets[@]}"

# bench_windows_client times the Windows build of scripts/build-windows.sh beside this one.
export VORBIX_WINDOWS_APP_DIR=${VORBIX_WINDOWS_APP_DIR:-${VORBIX_WINDOWS_BUILD:-$top/build-windows}/app}

status=0
for bench in "$build"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" || { echo "   $(basename "$bench") failed" >&2; status=1; }
done
exit $status
