#!/usr/bin/env bash
# write-desktop-entry.sh <template> <launcher> <desktop entry>: writes the desktop entry
# with every @LAUNCHER@ replaced by the launcher's absolute path, quoted as an Exec
# argument. Used by `cmake --install` and by the archive's install.sh.
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 <template> <launcher> <desktop entry>" >&2
    exit 2
fi
template=$1 launcher=$2 entry=$3
case $launcher in
/*) ;;
*) echo "$0: the launcher's path must be absolute: $launcher" >&2; exit 2 ;;
esac
# Inside double quotes Exec would need these escaped twice over; no home folder has them.
if [[ $launcher == *[\"\`\$\\%]* || $launcher == *$'\n'* ]]; then
    echo "$0: the launcher's path holds a character a desktop entry cannot quote: $launcher" >&2
    exit 2
fi
content=$(<"$template")
mkdir -p "$(dirname "$entry")"
printf '%s\n' "${content//@LAUNCHER@/"\"$launcher\""}" >"$entry.tmp"
mv "$entry.tmp" "$entry"
