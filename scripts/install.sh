#!/usr/bin/env bash
# install.sh [--prefix DIR]: builds a Release Vorbix (in build-release) and installs it for
# the player who runs this, into ~/.local unless told otherwise. The app folder is
# <prefix>/share/vorbix, started by <prefix>/bin/vorbix or from the desktop's menu; it
# must stay writable for the player, as the updater replaces files in it.
# <prefix>/share/vorbix/uninstall.sh [--purge] removes it again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${HOME:?}/.local
while [ $# -gt 0 ]; do
    case $1 in
    --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
    -h | --help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "install.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
prefix=$(realpath -m "$prefix")
build=${VORBIX_RELEASE_BUILD:-$top/build-release}

"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release
cmake --install "$build" --prefix "$prefix" --strip

echo "Vorbix is installed in $prefix/share/vorbix; start it with $prefix/bin/vorbix or from"
echo "the desktop's menu. To remove it: $prefix/share/vorbix/uninstall.sh [--purge]"
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*) echo "($prefix/bin is not on your PATH; the desktop entry works without it.)" ;;
esac
