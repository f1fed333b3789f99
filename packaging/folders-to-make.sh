#!/usr/bin/env bash
# folders-to-make.sh <prefix> <folder>...: prints the folders, relative to the prefix and
# ending in "/", that an install there makes: those of the list that do not exist yet,
# and those that an earlier install made (the folder lines of its install.manifest).
# The uninstall removes these when they are empty, and never a folder the player had.
set -euo pipefail
prefix=$1
shift
manifest=$prefix/share/vorbix/install.manifest
{
    for folder in "$@"; do
        [ -e "$prefix/$folder" ] || [ -L "$prefix/$folder" ] || printf '%s/\n' "$folder"
    done
    if [ -f "$manifest" ]; then
        grep '/$' "$manifest" || true
    fi
} | LC_ALL=C sort -u
