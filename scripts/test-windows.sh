#!/usr/bin/env bash
# Builds the GUI-free unit tests for Windows and runs them under Wine through CTest, in a
# Wine prefix of their own below the build folder (made by the first run, then kept).
#     scripts/test-windows.sh [ctest options...]
# The build folder is build-windows-test (VORBIX_WINDOWS_TEST_BUILD); the MinGW Qt
# toolchain is /opt/vorbix-mingw-qt (VORBIX_MINGW_QT), unpacked there from
# ../shared/windows when it is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORBIX_WINDOWS_TEST_BUILD:-$top/build-windows-test}
toolchain=${VORBIX_MINGW_QT:-/opt/vorbix-mingw-qt}
"$top/scripts/setup.sh" g++-mingw-w64-x86-64-posix

if [ ! -x "$toolchain/bin/qt-cmake" ]; then
    archive=$top/../shared/windows/qt-6.4.2-mingw-x86_64.tar.xz
    if [ ! -f "$archive" ]; then
        echo "test-windows.sh: no MinGW Qt toolchain in $toolchain, nor $archive" >&2
        exit 2
    fi
    mkdir -p "$toolchain"
    tar -xJf "$archive" -C "$toolchain"
fi

# Debian's libcpp-httplib-dev keeps the library's code in a Linux library: the whole
# header comes from Debian's source package of the same version, fetched once with a
# source list of our own beside the build.
deps=$build/deps
httplib_version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev)
httplib=$deps/cpp-httplib-$httplib_version
if [ ! -f "$httplib/httplib.h" ]; then
    apt_dir=$deps/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$deps/sources"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list 2>/dev/null > "$apt_dir/sources.list" || true
    : > "$apt_dir/parts/src.sources"
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$list" >> "$apt_dir/parts/src.sources"
        echo >> "$apt_dir/parts/src.sources"
    done
    apt=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts"
         -o Dir::State::Lists="$apt_dir/lists")
    apt-get "${apt[@]}" update -q >/dev/null
    (cd "$deps/sources" &&
        apt-get "${apt[@]}" source --download-only "cpp-httplib=$httplib_version" >/dev/null 2>&1)
    rm -rf "$httplib"
    dpkg-source -x "$deps/sources/cpp-httplib_${httplib_version#*:}.dsc" "$httplib" >/dev/null
fi

[ -f "$build/build.ninja" ] ||
    "$toolchain/bin/qt-cmake" -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVORBIX_TESTS=ON -DVORBIX_HTTPLIB_SOURCE="$httplib" >/dev/null
cmake --build "$build"

# The tests need no display: none may open a window on the desktop of whoever runs them.
unset DISPLAY WAYLAND_DISPLAY
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
