#!/usr/bin/env bash
# Runs Vorbix against the bundled demo community: installs what is missing, builds a
# Release build in build-demo, serves a copy of its demo site (site/www with the build's
# version.inf and statistics page) on a free loopback port, starts game servers for all
# fourteen rows on loopback (real maps, players coming and going),
# lays out a player's home with games found in Steam, Lutris and a Wine prefix (stand-ins
# that show which server a join asked for) and starts Vorbix there as on a first run.
# With a display Vorbix runs in the foreground; without one it runs under Xvfb and three
# screenshots are saved: the first run's settings with the found games, the main window
# with the live status, and the stand-in game after a join. Everything started here is
# stopped on the way out.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-demo
app=$build/app
site_root=$build/demo-site
site_log=$build/site.log
servers_log=$build/game-servers.log
home=$build/demo-home

site_pid=""
servers_pid=""
vorbix_pid=""
stop() {
    if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$vorbix_pid"
    stop "$servers_pid"
    stop "$site_pid"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release

# A fresh copy each run: published releases and counters never touch the repository.
rm -rf "$site_root"
cp -r "$build/site/www" "$site_root"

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

# The community's game servers: every row's port on one loopback address.
"$build/site/vorbix_game_servers" 127.0.0.1 --living >"$servers_log" 2>&1 &
servers_pid=$!
for _ in $(seq 100); do
    grep -q '^ready$' "$servers_log" && break
    kill -0 "$servers_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^ready$' "$servers_log"; then
    echo "run-demo: the game servers did not start:" >&2
    cat "$servers_log" >&2
    exit 1
fi
echo "Game servers: 127.0.0.1, all fourteen rows"

# The community's addresses point at the demo site and its game servers.
printf '%s\r\n' \
    "[Site]" \
    "SiteBase=$site_url" \
    "SiteBaseBare=$site_url" \
    "ForumBase=$site_url/forum" \
    "AuthorPageUrl=$site_url/author/" \
    "CsHostA=127.0.0.1" \
    "CsHostB=127.0.0.1" \
    "CodHost=127.0.0.1" \
    "Cod2Host=127.0.0.1" \
    "AvpHost=127.0.0.1" \
    "UnrealHost=127.0.0.1" \
    "UpdatePublicKey=" >"$app/site.ini"

# A player's home as the launchers leave it, used by the client only; every run starts
# as a first run, so that the settings show what was found.
rm -rf "$home"
"$build/site/vorbix_demo_home" "$home" "$build/site/vorbix_demo_game"
rm -f "$app/data.dat"
echo "Demo home: $home (Steam, Lutris and ~/.wine; stand-ins instead of games)"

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

# The client as the demo's player runs it: their home, their Steam and Wine first.
start_vorbix() {
    HOME="$home" PATH="$home/bin:$PATH" "$app/Vorbix" "$@"
}

# Under Xvfb: the first run's settings, a save, the main window with the servers' live
# status, a join and the stand-in game it started, a screenshot of each.
screenshot_run() {
    local build=$1 log=$2
    wait_for() { # wait_for <window name pattern> -> its id
        local id=""
        for _ in $(seq 300); do
            id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
            [ -n "$id" ] && break
            sleep 0.1
        done
        echo "$id"
    }
    shot() {
        sleep "$2"
        import -window root "$build/$1"
        echo "Screenshot: $build/$1"
    }
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
        >/dev/null 2>&1 &
    local tray_pid=$!
    start_vorbix >"$log" 2>&1 &
    local vorbix_pid=$!
    local settings main news offer
    settings=$(wait_for '^Vorbix - Nastavení$')
    if [ -n "$settings" ]; then
        shot demo-1-found-games.png 1
        xdotool mousemove --window "$settings" 240 521 click 1 # Uložit / Save
    fi
    main=$(wait_for '^Tarnhold Game Client')
    if [ -n "$main" ]; then
        news=$(wait_for '^Tarnhold - Novinky / News$')
        [ -n "$news" ] && xdotool windowmove "$news" 960 720
        # The demo site offers its signed release: not now, the join comes first.
        offer=$(wait_for '^New version of Vorbix avaible!$')
        [ -n "$offer" ] && xdotool mousemove --window "$offer" 204 145 click 1 # Nyní ne
        xdotool mousemove --window "$main" 70 143 # over TH^CLASSIC: its live status
        shot demo-2-live-status.png 4
        xdotool mousemove --window "$main" 133 146 click 1 # its Join Now
        wait_for '^Vorbix demo game$' >/dev/null
        shot demo-3-joined.png 1
    fi
    pkill -f "$build/site/vorbix_demo_game" 2>/dev/null || true
    kill "$vorbix_pid" 2>/dev/null || true
    wait "$vorbix_pid" 2>/dev/null || true
    kill "$tray_pid" 2>/dev/null || true
    wait "$tray_pid" 2>/dev/null || true
}

if [ -n "${DISPLAY:-}" ]; then
    start_vorbix &
    vorbix_pid=$!
    wait "$vorbix_pid" || true
    vorbix_pid=""
    while app_running; do
        sleep 1
    done
else
    echo "No display: running Vorbix under Xvfb"
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash -c "$(declare -f start_vorbix screenshot_run); home='$home' app='$app'; screenshot_run \"\$@\"" _ \
        "$build" "$build/vorbix.log"
fi
