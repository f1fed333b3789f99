#!/usr/bin/env bash
# windows-toolchain.sh: makes the MinGW Qt toolchain of the Windows build ready in
# /opt/vorbix-mingw-qt (or $VORBIX_MINGW_QT), with the Debian packages a cross-build and its
# runs under Wine need. A complete toolchain is left as it is; else the ready archive beside
# the checkout (../shared/windows/qt-6.4.2-mingw-x86_64.tar.xz) is unpacked, which only fits
# /opt/vorbix-mingw-qt, the folder its CMake files name; else scripts/build-mingw-toolchain.sh
# builds it (docs/windows-build.md has the times).
# Run it, or source it (scripts/build-windows.sh does): sourced, it exports VORBIX_MINGW_QT and
# leaves the caller's shell options alone.

windows_toolchain_ready() (
    set -euo pipefail
    local top prefix archive_prefix=/opt/vorbix-mingw-qt archive sudo="" p missing=()
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    prefix=${VORBIX_MINGW_QT:-$archive_prefix}
    archive=$top/../shared/windows/qt-6.4.2-mingw-x86_64.tar.xz
    [ "$(id -u)" -eq 0 ] || sudo=sudo

    # moc, rcc and uic of the toolchain are the host Qt's; wine runs what it builds.
    for p in g++-mingw-w64-x86-64-posix cmake ninja-build pkg-config qt6-base-dev \
             qt6-base-dev-tools xz-utils wine; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
            --no-install-recommends "${missing[@]}"
    fi

    local check=(bash "$top/scripts/build-mingw-toolchain.sh" --check "$prefix")
    "${check[@]}" 2>/dev/null && return 0
    if [ -e "$prefix" ]; then
        # Only a folder that this script or the build filled is cleared.
        if [ ! -f "$prefix/mingw.cmake" ] && [ -n "$(ls -A "$prefix")" ]; then
            echo "$prefix holds something else than the toolchain; not touching it" >&2
            return 1
        fi
        "${check[@]}" || true
        echo "Removing the incomplete $prefix"
        $sudo rm -rf "$prefix"
    fi
    if [ "$prefix" = "$archive_prefix" ] && [ -f "$archive" ]; then
        echo "Unpacking $(realpath "$archive") into $prefix"
        $sudo mkdir -p "$prefix"
        $sudo tar -xJf "$archive" -C "$prefix"
    else
        [ "$prefix" = "$archive_prefix" ] && echo "No archive at $archive"
        echo "Building the toolchain into $prefix"
        $sudo bash "$top/scripts/build-mingw-toolchain.sh" --prefix "$prefix"
    fi
    "${check[@]}"
)

if [[ ${BASH_SOURCE[0]} != "$0" ]]; then
    windows_toolchain_ready && export VORBIX_MINGW_QT=${VORBIX_MINGW_QT:-/opt/vorbix-mingw-qt}
else
    windows_toolchain_ready
fi
