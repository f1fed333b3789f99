#!/usr/bin/env bash
# uninstall.sh [--purge]: removes the Vorbix installed around this script: the files its
# install.manifest names (programs, launcher, desktop entry, icons, metainfo), what the
# programs and their updates wrote into the app folder, and the folders the install made.
# The player's own files, data.dat (settings) and lng.dat (language), stay unless --purge
# is given; this script and the manifest then stay beside them for a later --purge.
set -euo pipefail
app=$(cd "$(dirname "$(realpath "$0")")" && pwd)
prefix=$(realpath -m "$app/../..")
purge=false
case ${1:-} in
"") ;;
--purge) purge=true ;;
-h | --help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
*) echo "uninstall.sh: unknown argument $1" >&2; exit 2 ;;
esac
manifest=$app/install.manifest
[ -f "$manifest" ] || {
    echo "uninstall.sh: $manifest is missing; is Vorbix installed here?" >&2
    exit 1
}
mapfile -t laid_out <"$manifest"

# The app folder holds nothing but Vorbix's own files: whatever the programs and their
# updates wrote goes too, the player's settings only when asked, and with them the way to
# remove them later.
keep=()
if ! $purge; then
    for name in data.dat lng.dat; do
        [ -e "$app/$name" ] && keep+=("$name")
    done
    [ ${#keep[@]} -eq 0 ] || keep+=(uninstall.sh install.manifest)
fi
kept() { [[ " ${keep[*]} " == *" $(basename "$1") "* && $(dirname "$1") == "$app" ]]; }

for path in "${laid_out[@]}"; do
    [[ -n $path && $path != */ ]] || continue
    kept "$prefix/$path" || rm -f "$prefix/$path"
done
for path in "$app"/* "$app"/.[!.]*; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    kept "$path" || rm -rf "$path"
done

# The folders the install made (listed ending in "/"), deepest first, once they are empty.
mapfile -t made < <(printf '%s\n' "${laid_out[@]}" | grep '/$' | LC_ALL=C sort -r)
for folder in "${made[@]}"; do
    rmdir "$prefix/$folder" 2>/dev/null || true
done
if [ ${#keep[@]} -gt 0 ]; then
    echo "Kept your settings in $app; $app/uninstall.sh --purge removes them."
fi
echo "Vorbix is uninstalled."
