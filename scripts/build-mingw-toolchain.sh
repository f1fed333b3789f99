#!/usr/bin/env bash
# build-mingw-toolchain.sh: builds the Windows (x86_64) libraries that cross-building Vorbix with
# MinGW-w64 needs, into one prefix, from Debian 12's own source packages (Debian's patches
# applied) and Debian's g++-mingw-w64-x86-64-posix:
#   - Qt 6.4.2 qtbase, shared: Core, Gui, Widgets, Network (TLS through Schannel), Test,
#     Concurrent, Xml, PrintSupport, OpenGL, OpenGLWidgets; the windows, offscreen, minimal and
#     direct2d platform plugins, the vista style, gif/ico/jpeg image formats. Its moc, rcc and
#     uic are the host's (QT_HOST_PATH=/usr), so the host Qt must be the same 6.4.2.
#     Left out: D-Bus, SQL (Debian's source drops SQLite), tablet events (Debian's source drops
#     wintab), OpenSSL (Schannel instead). QtSvg, QtMultimedia and WebEngine are other sources.
#   - libsodium 1.0.18, static (lib/libsodium.a, include/sodium.h, lib/pkgconfig/libsodium.pc).
#   - mingw.cmake, the MinGW toolchain file that Qt's lib/cmake/Qt6/qt.toolchain.cmake loads.
#   - runtime/: the compiler's DLLs that every program built with it needs beside it.
# The result can stand in for qt-6.4.2-mingw-x86_64.tar.xz unpacked at the same prefix.
# Took here, with the sources fetched from Debian's mirror in 1 s: 2 min 40 s to 2 min 45 s
# on 15 free cores (compiling qtbase 2 min of it; 5 min 50 s while other builds loaded them),
# 14 min 40 s on 2 cores (-j 2); about 28 CPU minutes.
#
# Usage: build-mingw-toolchain.sh [--prefix DIR] [--work DIR] [--keep-work] [-j N]
#                                 [--qtbase-tarball FILE] [--sodium-tarball FILE]
#        build-mingw-toolchain.sh --check [DIR]
#   --prefix DIR   where the toolchain goes (default /opt/vorbix-mingw-qt); must be empty or new.
#   --work DIR     sources, build trees and logs (default DIR.build beside the prefix); removed
#                  after a good build unless --keep-work.
#   --qtbase-tarball, --sodium-tarball: the upstream tarball (qtbase-everywhere-src-6.4.2.tar.xz,
#                  libsodium-1.0.18.tar.gz, or Debian's .orig of them) to build instead of
#                  fetching that source package, for a machine that reaches no deb-src server.
#   --check DIR    only tells whether DIR holds a complete toolchain for the host Qt (exit 0).
# Needs root (or sudo) for apt-get and for a prefix under /opt.
set -euo pipefail

target=x86_64-w64-mingw32
prefix=/opt/vorbix-mingw-qt
work=""
keep_work=false
jobs=$(nproc)
qtbase_tarball=""
sodium_tarball=""

# What a complete toolchain holds; windows-toolchain.sh asks through --check.
toolchain_files=(mingw.cmake bin/qt-cmake lib/cmake/Qt6/qt.toolchain.cmake
                 bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Network.dll
                 bin/Qt6Test.dll bin/Qt6Concurrent.dll bin/Qt6Xml.dll bin/Qt6PrintSupport.dll
                 bin/Qt6OpenGL.dll plugins/platforms/qwindows.dll
                 plugins/styles/qwindowsvistastyle.dll plugins/tls/qschannelbackend.dll
                 lib/libsodium.a include/sodium.h lib/pkgconfig/libsodium.pc
                 runtime/libstdc++-6.dll runtime/libgcc_s_seh-1.dll runtime/libwinpthread-1.dll)

die() {
    echo "build-mingw-toolchain: $*" >&2
    exit 1
}

# 6.4.2 from Debian's 6.4.2+dfsg-10: the Qt that moc, rcc and uic of this machine belong to.
host_qt_version() {
    local version
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || return 1
    version=${version#*:}
    echo "${version%%[+~-]*}"
}

# Prints what PREFIX lacks, a line each; nothing when it is complete and made for this place
# and for the host Qt.
missing_parts() {
    local dir=$1 f version host
    for f in "${toolchain_files[@]}"; do
        [ -f "$dir/$f" ] || echo "  $f"
    done
    # Qt's CMake files name the toolchain file by its full path: a copy elsewhere is broken.
    grep -qF "\"$dir/mingw.cmake\"" "$dir/lib/cmake/Qt6/qt.toolchain.cmake" 2>/dev/null ||
        echo "  lib/cmake/Qt6/qt.toolchain.cmake naming $dir/mingw.cmake"
    version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")/\1/p' \
              "$dir/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" 2>/dev/null || true)
    host=$(host_qt_version || echo none)
    [ -n "$version" ] && [ "$version" = "$host" ] ||
        echo "  Qt ${version:-?} being the host's Qt ($host, from qt6-base-dev)"
}

check_prefix() {
    local dir=$1 missing
    missing=$(missing_parts "$dir")
    [ -z "$missing" ] && return 0
    echo "$dir is not a complete MinGW Qt toolchain; it lacks:" >&2
    echo "$missing" >&2
    return 1
}

install_packages() {
    local wanted=(g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools cmake ninja-build
                  make perl autoconf automake libtool dpkg-dev xz-utils) missing=() p sudo=""
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

# Runs a step with its output in $work/logs/NAME.log; on failure shows the log's end. The step
# runs as a job of its own so that set -e holds inside it (it would not under "if").
step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@" >"$work/logs/$name.log" 2>&1 &
    if ! wait $!; then
        tail -n 40 "$work/logs/$name.log" >&2
        die "$name failed; its log: $work/logs/$name.log"
    fi
    echo "   $((SECONDS - start)) s"
}

# deb-src twins of this machine's Debian entries (both sources.list formats), so that a fresh
# Debian 12, whose sources name binary packages only, can fetch source packages. They go to a
# private apt state under $work: the machine's own apt setup is left as it is.
write_source_entries() {
    local codename dir=$work/apt/sources.list.d f
    codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v suite="$codename" 'BEGIN { RS = ""; FS = "\n" }
            {
                keep = 0
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/ && $i ~ /[ \t]deb([ \t]|$)/) keep++
                    if ($i ~ /^Suites:/ && $i ~ ("[ \t]" suite "([-/ \t]|$)")) keep++
                    if ($i ~ /^Enabled:[ \t]*no/) keep = -9
                }
                if (keep != 2) next
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) print "Types: deb-src"
                    else if ($i !~ /^#/) print $i
                }
                print ""
            }' "$f"
    done >"$dir/debian.sources"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE "s/^[[:space:]]*deb[[:space:]]+((\[[^]]*\][[:space:]]+)?[^[:space:]]+[[:space:]]+$codename([-/][^[:space:]]*)?[[:space:]].*)/deb-src \1/p" "$f"
    done >"$dir/debian.list"
    if [ ! -s "$dir/debian.sources" ] && [ ! -s "$dir/debian.list" ]; then
        cat >"$dir/debian.list" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
EOF
    fi
}

apt_private() {
    apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources.list.d" \
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" "$@"
}

fetch_debian_sources() {
    mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
    write_source_entries
    apt_private update
    (cd "$work/download" && apt_private source --download-only "$@")
}

# Unpacks the source package PACKAGE (patches applied) or TARBALL into $work/src/DIR.
unpack_source() {
    local package=$1 tarball=$2 dir=$work/src/$3 dsc
    rm -rf "$dir"
    if [ -n "$tarball" ]; then
        mkdir -p "$dir"
        sha256sum "$tarball"
        tar -xf "$tarball" -C "$dir" --strip-components=1
    else
        dsc=$(ls "$work/download/${package}_"*.dsc)
        dpkg-source -x "$dsc" "$dir"
    fi
}

write_toolchain_file() {
    cat >"$prefix/mingw.cmake" <<EOF
# Debian's MinGW-w64 compiler with POSIX threads (std::thread, std::mutex), for 64-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $target-gcc-posix)
set(CMAKE_CXX_COMPILER $target-g++-posix)
set(CMAKE_RC_COMPILER $target-windres)
# Libraries, headers and packages come from the MinGW tree (and Qt's prefix, which Qt's own
# toolchain file adds); programs such as moc come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/$target)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

configure_qtbase() {
    local multiarch
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    # The bundled zlib, libpng, libjpeg, FreeType, HarfBuzz and PCRE2 are built into Qt, so
    # that no MinGW library packages of this machine change what the toolchain holds.
    cmake -S "$work/src/qtbase" -B "$work/qtbase-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF -DINPUT_openssl=no \
        -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
}

build_libsodium() {
    local src=$work/src/libsodium build=$work/sodium-build
    # Debian's .orig is a git snapshot without a configure script.
    [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi)
    rm -rf "$build" && mkdir -p "$build"
    (cd "$build" && "$src/configure" --host=$target --prefix="$prefix" --disable-shared \
        --enable-static --disable-dependency-tracking CC=$target-gcc-posix)
    make -C "$build" -j"$jobs"
    make -C "$build" install
}

copy_runtime() {
    local dll path
    mkdir -p "$prefix/runtime"
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        path=$($target-g++-posix -print-file-name=$dll)
        [ -f "$path" ] || die "the MinGW compiler knows no $dll"
        cp "$path" "$prefix/runtime/"
    done
}

build_toolchain() {
    local started=$SECONDS qt_version sources=()
    [ -z "$(ls -A "$prefix" 2>/dev/null)" ] ||
        die "$prefix is not empty; remove it first (it is rebuilt whole)"
    install_packages
    qt_version=$(host_qt_version) || die "qt6-base-dev is not installed"
    [ -n "$work" ] || work=$prefix.build
    rm -rf "$work"
    mkdir -p "$work/logs" "$work/download" "$work/src" "$prefix"

    [ -n "$qtbase_tarball" ] ||
        sources+=("qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)")
    [ -n "$sodium_tarball" ] || sources+=(libsodium)
    [ ${#sources[@]} -eq 0 ] || step fetch-sources fetch_debian_sources "${sources[@]}"
    step unpack-qtbase unpack_source qt6-base "$qtbase_tarball" qtbase
    step unpack-libsodium unpack_source libsodium "$sodium_tarball" libsodium
    grep -qs "QT_REPO_MODULE_VERSION \"$qt_version\"" "$work/src/qtbase/.cmake.conf" ||
        die "the qtbase source is not Qt $qt_version, the host's Qt whose tools it uses"

    write_toolchain_file
    step configure-qtbase configure_qtbase
    step build-qtbase cmake --build "$work/qtbase-build" -j"$jobs"
    step install-qtbase cmake --install "$work/qtbase-build"
    step build-libsodium build_libsodium
    copy_runtime
    check_prefix "$prefix" || die "the build left the toolchain incomplete"
    $keep_work || rm -rf "$work"
    echo "MinGW Qt $qt_version toolchain ready in $prefix ($((SECONDS - started)) s)"
}

while [ $# -gt 0 ]; do
    case $1 in
        --prefix) prefix=${2:?--prefix needs a folder}; shift ;;
        --work) work=${2:?--work needs a folder}; shift ;;
        --keep-work) keep_work=true ;;
        -j) jobs=${2:?-j needs a number}; shift ;;
        --qtbase-tarball) qtbase_tarball=$(realpath "${2:?--qtbase-tarball needs a file}"); shift ;;
        --sodium-tarball) sodium_tarball=$(realpath "${2:?--sodium-tarball needs a file}"); shift ;;
        --check) check_prefix "$(realpath -m "${2:-$prefix}")"; exit ;;
        -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option $1 (see --help)" ;;
    esac
    shift
done
for tarball in "$qtbase_tarball" "$sodium_tarball"; do
    [ -z "$tarball" ] || [ -f "$tarball" ] || die "no such tarball: $tarball"
done
prefix=$(realpath -m "$prefix")
[ -z "$work" ] || work=$(realpath -m "$work")
build_toolchain
