# windows-prepare.sh, sourced by build-windows.sh and test-windows.sh: installs what is
# missing, readies the MinGW Qt toolchain (with Qt SVG) and builds, with the Linux compiler,
# the host tools that a Windows build runs (the cues, the icon, the installer's join
# shortcuts) in build-windows-host.
# Exports VORBIX_MINGW_QT, VORBIX_WINDOWS_HOST_TOOLS, VORBIX_ZSTD_SOURCE and PKG_CONFIG_LIBDIR;
# defines windows_debian_source.
windows_prepare_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# locales: the Czech locale that the INI test under Wine reads its code page from.
"$windows_prepare_top/scripts/setup.sh" locales
# shellcheck source=windows-toolchain.sh
source "$windows_prepare_top/scripts/windows-toolchain.sh"
bash "$windows_prepare_top/scripts/build-mingw-qtsvg.sh"

windows_prepare_host=${VORBIX_WINDOWS_HOST_BUILD:-$windows_prepare_top/build-windows-host}
[ -f "$windows_prepare_host/build.ninja" ] ||
    cmake -S "$windows_prepare_top" -B "$windows_prepare_host" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$windows_prepare_host" --target vorbix_make_cues vorbix_make_icons \
    vorbix_make_join_shortcuts
export VORBIX_WINDOWS_HOST_TOOLS=$windows_prepare_host/tools
# The toolchain's own pkg-config files, never the host's.
export PKG_CONFIG_LIBDIR=$VORBIX_MINGW_QT/lib/pkgconfig

# windows_debian_source <package> <source package> <folder>: the source of Debian's source
# package of the installed version of <package>, with Debian's patches, unpacked once into
# <folder>/<source package>-<version>, fetched with a source list of our own beside it;
# prints that folder. For the libraries that the MinGW toolchain does not have.
windows_debian_source() {
    local package=$1 source=$2 deps=$3 version
    version=$(dpkg-query -W -f='${source:Version}' "$package")
    local unpacked=$deps/$source-$version
    if [ ! -d "$unpacked" ]; then
        local apt_dir=$deps/apt
        mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$deps/sources"
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list 2>/dev/null > "$apt_dir/sources.list" || true
        : > "$apt_dir/parts/src.sources"
        for list in /etc/apt/sources.list.d/*.sources; do
            [ -f "$list" ] || continue
            sed 's/^Types:.*/Types: deb-src/' "$list" >> "$apt_dir/parts/src.sources"
            echo >> "$apt_dir/parts/src.sources"
        done
        local apt=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts"
                   -o Dir::State::Lists="$apt_dir/lists")
        apt-get "${apt[@]}" update -q >/dev/null
        (cd "$deps/sources" &&
            apt-get "${apt[@]}" source --download-only "$source=$version" >/dev/null 2>&1)
        rm -rf "$unpacked.part"
        dpkg-source -x "$deps/sources/${source}_${version#*:}.dsc" "$unpacked.part" >/dev/null
        mv "$unpacked.part" "$unpacked"
    fi
    echo "$unpacked"
}

# libzstd for the updater's patches (common/zstd.cmake).
VORBIX_ZSTD_SOURCE=$(windows_debian_source libzstd-dev libzstd \
    "${VORBIX_WINDOWS_DEPS:-$windows_prepare_top/build-windows-deps}")
export VORBIX_ZSTD_SOURCE
