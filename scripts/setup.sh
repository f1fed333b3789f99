#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and releasing need (once;
# rsync uploads a release, docs/releasing.md step 9, to a site that the tests serve with
# nginx as that step does), and any further packages named on the command line
# (scripts/fuzz.sh names clang's).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-webengine-dev qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins
          libsodium-dev libssl-dev libzstd-dev libgl1-mesa-dri libgtest-dev googletest
          xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core trayer pulseaudio curl zstd
          clang-format libbenchmark-dev dbus-daemon libcpp-httplib-dev wine
          gcc-mingw-w64-x86-64 gcc-mingw-w64-i686 qstat libxcb1-dev openbox xqf
          desktop-file-utils appstream binutils dpkg-dev lintian nsis
          libyaml-cpp-dev libqt6sql6-sqlite sqlite3 python3-vdf rsync nginx "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
