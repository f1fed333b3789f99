#!/usr/bin/env bash
# uninstall.sh [--purge]: removes the Vorbix installed around this script: the files its
# install.manifest names (programs, launcher, desktop entry, icons, metainfo) and what
# the programs and their updates wrote into the app folder. The player's own files,
# data.dat (settings) and lng.dat (language), stay unless --purge is given.
set -euo pipefail
app=$(cd "$(dirname "$(realpath "$0")")" && pwd)
prefix=$(realpath -m "$app/../..")
purge=false
case ${1:-} in
"") ;;
--purge) purge=true ;;
-h | --help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
*) echo "uninstall.sh: unknown argument $1" >&2; exit 2 ;;
esac
manifest=$app/install.manifest
[ -f "$manifest" ] || {
    echo "uninstall.sh: $manifest is missing; is Vorbix installed here?" >&2
    exit 1
}

# What the install laid out, and the folders it made that are empty now.
mapfile -t laid_out <"$manifest"
for path in "${laid_out[@]}"; do
    [ -n "$path" ] && rm -f "$prefix/$path"
done
for path in "${laid_out[@]}"; do
    dir=$(dirname "$prefix/$path")
    while [ "$dir" != "$prefix" ] && [ "$dir" != "$app" ] && rmdir "$dir" 2>/dev/null; do
        dir=$(dirname "$dir")
    done
done

# The app folder holds nothing but Vorbix's own files: whatever the programs and their
# updates wrote goes too, the player's settings only when asked.
keep=(data.dat lng.dat)
$purge && keep=()
for path in "$app"/* "$app"/.[!.]*; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    name=$(basename "$path")
    [[ " ${keep[*]} " == *" $name "* ]] && continue
    rm -rf "$path"
done
rmdir "$app" 2>/dev/null || echo "Kept your settings in $app"
rmdir "$prefix/share" "$prefix/bin" 2>/dev/null || true
echo "Vorbix is uninstalled."
