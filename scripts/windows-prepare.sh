# windows-prepare.sh, sourced by build-windows.sh and test-windows.sh: installs what is
# missing, readies the MinGW Qt toolchain (with Qt SVG) and builds, with the Linux compiler,
# the host tools that a Windows build runs (the cues, the icon, the installer's join
# shortcuts) in build-windows-host.
# Exports VORBIX_MINGW_QT, VORBIX_WINDOWS_HOST_TOOLS and PKG_CONFIG_LIBDIR.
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
