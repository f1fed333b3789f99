#!/usr/bin/env bash
# publish-demo-release.sh <build dir> <site root> <app dir>
# Publishes the signed demo release, the next version (its files, list.inf, version.inf and the signed
# release.manifest; docs/release-manifest.md) into the demo site's update folder and makes
# the app folder trust its key. The serial is one more than the one already published
# there: 1 for the fresh demo site of every run, which an app folder that installed it
# before still accepts (only a lower serial is refused); a site copy that holds 1.8.4
# already refuses it, as every update folder takes a version once. The app folder may be
# the build's or an installed one (~/.local/share/vorbix); the release tool is the build's.
# The key pair is made once per build dir and stays there (build dirs are never committed).
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <build dir> <site root> <app dir>" >&2
    exit 2
fi
build=$1
site_root=$2
app=$3
tool=$build/app/vorbix_release
[ -x "$tool" ] || { echo "$0: $tool is missing; build first" >&2; exit 1; }

key_dir=$build/release-key
key=$key_dir/demo-release.key
if [ ! -f "$key" ]; then
    mkdir -p "$key_dir"
    chmod 700 "$key_dir"
    "$tool" keygen "$key" >/dev/null
fi

release=$(mktemp -d)
trap 'rm -rf "$release"' EXIT

# The release's client, built as the next version: publish takes the version from it.
client=$build/demo-release/Vorbix
version=$("$client" --version)
cat >"$release/readme-$version.txt" <<TEXT
Vorbix $version
============

Co je nového / What is new:
- Zvuk tlačítek je znovu nahraný. / The button sound was recorded again.
- Tento soubor s poznámkami k vydání. / This file of release notes.

Tarnhold
TEXT
# The button cue goes out again, so that an update replaces a file the player has.
if [ -f "$app/press.wav" ]; then
    cp "$app/press.wav" "$release/press.wav"
fi
cp -p "$client" "$release/Vorbix"

"$tool" publish --key "$key" \
    --new1 "Znovu nahraný zvuk tlačítek a poznámky k vydání." \
    --new2 "Button sound recorded again and release notes." \
    --from "$release" --to "$site_root/serverstatus/update" >/dev/null
"$tool" pubkey "$key" --site-ini "$app/site.ini" >/dev/null
echo "Published the signed demo release $version into $site_root/serverstatus/update"
