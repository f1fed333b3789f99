#!/bin/bash
# Adds Qt SVG (Qt6Svg, Qt6SvgWidgets, the svg image format and icon engine plugins) to the
# MinGW toolchain in /opt/vorbix-mingw-qt, built from Debian's qt6-svg source against the
# toolchain's Qt 6.4.2; does nothing when the toolchain has it already.
# The source is Debian 12's qt6-svg 6.4.2 where the package server has its files. Ours lists
# it but serves none of them, so then Debian 13's 6.8.2 is built, with
# qtsvg-6.8.2-on-qt-6.4.2.patch beside this script (Qt 6.4's build system; the sources are
# unchanged).
# Usage: build-mingw-qtsvg.sh [WORK_DIR]   (about 20 s on 15 cores, 35 s with JOBS=2; needs root for apt-get)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=/opt/vorbix-mingw-qt
work=${1:-/opt/vorbix-mingw-qt-build/qtsvg}
jobs=${JOBS:-$(nproc)}

if [ -f "$prefix/lib/cmake/Qt6Svg/Qt6SvgConfig.cmake" ] && [ -f "$prefix/bin/Qt6Svg.dll" ]; then
  echo "Qt SVG is in $prefix already"
  exit 0
fi
if [ ! -x "$prefix/bin/qt-configure-module" ]; then
  echo "no MinGW Qt in $prefix to add Qt SVG to" >&2
  exit 1
fi

# Debian's source packages through a package list of our own: bookworm's servers as this
# machine has them, and trixie's beside them.
mkdir -p "$work/apt/lists/partial" "$work/src"
sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$work/apt/src.sources"
cat >> "$work/apt/src.sources" <<'EOF'

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
A=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt"
   -o Dir::State::Lists="$work/apt/lists")
apt-get "${A[@]}" update -q >"$work/apt-update.log" 2>&1

cd "$work/src"
fetch() { apt-get "${A[@]}" source --download-only "qt6-svg=$1" >"$work/apt-source-$1.log" 2>&1; }
if fetch 6.4.2-2; then
  version=6.4.2
elif fetch 6.8.2-3; then
  version=6.8.2
else
  echo "no qt6-svg source to be had (see $work/apt-source-*.log)" >&2
  exit 1
fi
source_dir=$work/src/qtsvg-everywhere-src-$version
rm -rf "$source_dir"
tar -xJf "qt6-svg_$version.orig.tar.xz"
if [ "$version" = 6.8.2 ]; then
  patch -d "$source_dir" -p1 -s < "$here/qtsvg-6.8.2-on-qt-6.4.2.patch"
fi

# qt-configure-module builds for the toolchain's prefix, with its build type and flags.
build_dir=$work/build-$version
rm -rf "$build_dir"
mkdir -p "$build_dir"
cd "$build_dir"
"$prefix/bin/qt-configure-module" "$source_dir" -- -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
  >"$work/configure.log" 2>&1
cmake --build . -j"$jobs" >"$work/build.log" 2>&1
cmake --install . >"$work/install.log" 2>&1
echo "Qt SVG (qt6-svg $version) installed in $prefix"
