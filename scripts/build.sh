#!/usr/bin/env bash
# build.sh <build dir> [cmake options...]: configures (first time) and builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
[ -f "$dir/build.ninja" ] || cmake -S "$top" -B "$dir" -G Ninja "$@"
cmake --build "$dir"
