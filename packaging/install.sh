#!/usr/bin/env bash
# install.sh [--prefix DIR]: installs the Vorbix of this archive for the player who runs
# it, into ~/.local unless told otherwise: the app folder share/vorbix (writable, as the
# updater replaces files in it), bin/vorbix, the desktop entry, the icons and the
# AppStream metainfo. Installing again over an install keeps the player's settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${HOME:?}/.local
while [ $# -gt 0 ]; do
    case $1 in
    --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
    -h | --help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "install.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
prefix=$(realpath -m "$prefix")
[ -f "$here/share/vorbix/install.manifest" ] || {
    echo "install.sh: run me from the unpacked archive" >&2
    exit 1
}

# The folders this install makes (and an earlier one made), asked before anything is laid
# out: the uninstall removes those, never a folder the player had.
mapfile -t folders < <(cd "$here" && find bin share -type d)
made=$("$here/folders-to-make.sh" "$prefix" "${folders[@]}")

mkdir -p "$prefix"
# Over an earlier install the old files are unlinked first: a running Vorbix keeps its own.
cp -a --remove-destination "$here/bin" "$here/share" "$prefix/"
manifest=share/vorbix/install.manifest
{
    grep -v '/$' "$here/$manifest"
    [ -z "$made" ] || printf '%s\n' "$made"
} >"$prefix/$manifest"
"$here/write-desktop-entry.sh" "$here/example.tarnhold.Vorbix.desktop.in" "$prefix/bin/vorbix" \
    "$prefix/share/applications/example.tarnhold.Vorbix.desktop"

echo "Vorbix is installed in $prefix/share/vorbix; start it with $prefix/bin/vorbix or from"
echo "the desktop's menu. To remove it: $prefix/share/vorbix/uninstall.sh [--purge]"
