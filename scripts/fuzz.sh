#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz and runs each for a
# bounded time on its seed corpus (fuzz/corpus/<target>/). Not part of the tests.
#
#   bash scripts/fuzz.sh [target...]      FUZZ_SECONDS=60 per target by default
#
# New inputs go to build-fuzz/corpus/<target>/, crashes to build-fuzz/findings/<target>/;
# a crash makes the script fail. Reproduce one with: build-fuzz/fuzz/<target> <file>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORBIX_FUZZ_BUILD:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

"$top/scripts/setup.sh" clang libclang-rt-14-dev
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ -f "$build/build.ninja" ] ||
    CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVORBIX_FUZZ=ON "${launcher[@]}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(cmake --build "$build" --target help |
                           sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p' | grep -v '_autogen' | sort)
fi
cmake --build "$build" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    mkdir -p "$corpus" "$findings"
    echo "== $target (${seconds} s)"
    log=$build/findings/$target.log
    if "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
        result=ok
    else
        result="FOUND (see $log)"
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "   $result: ${runs:-?} executions, corpus $(ls "$corpus" | wc -l) inputs"
done
exit $status
