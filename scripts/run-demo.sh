#!/usr/bin/env bash
# Runs Vorbix against the bundled demo site: installs what is missing, builds a Release
# build in build-demo, serves a copy of site/www on a free loopback port, points the app
# folder's site.ini at it and starts Vorbix. With a display Vorbix runs in the foreground;
# without one it runs under Xvfb and a screenshot is saved. Everything started here is
# stopped on the way out.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-demo
app=$build/app
site_root=$build/demo-site
site_log=$build/site.log
screenshot=$build/screenshot.png
screenshot_delay=${VORBIX_DEMO_SCREENSHOT_DELAY:-10}

site_pid=""
vorbix_pid=""
stop() {
    if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$vorbix_pid"
    stop "$site_pid"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release

# A fresh copy each run: published releases and counters never touch the repository.
rm -rf "$site_root"
cp -r "$top/site/www" "$site_root"

"$build/site/vorbix_site" --root "$site_root" >"$site_log" 2>&1 &
site_pid=$!
site_url=""
for _ in $(seq 100); do
    site_url=$(sed -n 's/^Listening on \(http:\/\/127\.0\.0\.1:[0-9]*\)$/\1/p' "$site_log")
    [ -n "$site_url" ] && break
    kill -0 "$site_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$site_url" ]; then
    echo "run-demo: the demo site did not start:" >&2
    cat "$site_log" >&2
    exit 1
fi
echo "Demo site: $site_url (serving $site_root)"

# The community's addresses point at the demo site; the game servers keep the demo
# host names (nothing answers there: a join starts the game, which finds no server).
printf '%s\r\n' \
    "[Site]" \
    "SiteBase=$site_url" \
    "SiteBaseBare=$site_url" \
    "ForumBase=$site_url/forum" \
    "AuthorPageUrl=$site_url/author/" \
    "CsHostA=cs1.tarnhold.example" \
    "CsHostB=cs2.tarnhold.example" \
    "CodHost=cod.tarnhold.example" \
    "Cod2Host=cod2.tarnhold.example" \
    "AvpHost=avp.tarnhold.example" \
    "UnrealHost=ut.tarnhold.example" \
    "UpdatePublicKey=" >"$app/site.ini"

publish=$top/scripts/publish-demo-release.sh
if [ -x "$publish" ]; then
    "$publish" "$build" "$site_root" "$app"
fi

# True while a program of this app folder runs (the updater may replace and restart
# the client, so the client's own process is not the whole story).
app_running() {
    local proc
    for proc in /proc/[0-9]*; do
        case "$(readlink "$proc/exe" 2>/dev/null)" in
        "$app/Vorbix" | "$app/vorbix_update") return 0 ;;
        esac
    done
    return 1
}

# Under Xvfb: a tray host, the client, a screenshot after a while, then everything stops.
screenshot_run() {
    local app=$1 screenshot=$2 delay=$3 log=$4
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
        >/dev/null 2>&1 &
    local tray_pid=$!
    "$app/Vorbix" >"$log" 2>&1 &
    local vorbix_pid=$!
    sleep "$delay"
    import -window root "$screenshot"
    kill "$vorbix_pid" 2>/dev/null || true
    wait "$vorbix_pid" 2>/dev/null || true
    kill "$tray_pid" 2>/dev/null || true
    wait "$tray_pid" 2>/dev/null || true
}

if [ -n "${DISPLAY:-}" ]; then
    "$app/Vorbix" &
    vorbix_pid=$!
    wait "$vorbix_pid" || true
    vorbix_pid=""
    while app_running; do
        sleep 1
    done
else
    echo "No display: running Vorbix under Xvfb for ${screenshot_delay} s"
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash -c "$(declare -f screenshot_run); screenshot_run \"\$@\"" _ \
        "$app" "$screenshot" "$screenshot_delay" "$build/vorbix.log"
    echo "Screenshot saved to $screenshot"
fi
