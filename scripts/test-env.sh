# Sourced by test.sh: the environment the tests run in.
# Qt keeps memory until exit on purpose, and its web engine trips the delete-size check
# inside its own code; neither is ours to fix.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# No test reads the home of the machine it runs on: the launchers' records there
# (Steam, Lutris, Wine prefixes) would change what the client finds. Tests that need
# a home lay one out themselves.
vorbix_test_home=$(mktemp -d "${TMPDIR:-/tmp}/vorbix-test-home.XXXXXX")
export HOME="$vorbix_test_home"

# A PulseAudio daemon with a null sink gives the sound tests a real audio device that
# nobody hears. It runs in a runtime folder of our own, once per user: sourcing this
# again reuses it. Without pulseaudio nothing happens and the sound tests say so.
vorbix_start_null_sink() {
    command -v pulseaudio >/dev/null 2>&1 || return 0
    local runtime="${TMPDIR:-/tmp}/vorbix-runtime-$(id -u)"
    mkdir -p "$runtime" 2>/dev/null || return 0
    # Someone else's folder of that name is not ours to use.
    [ -O "$runtime" ] || return 0
    chmod 700 "$runtime" || return 0
    export XDG_RUNTIME_DIR="$runtime"
    export PULSE_SERVER="unix:$runtime/pulse/native"
    pulseaudio --check >/dev/null 2>&1 && return 0
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --system=no \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
        >/dev/null 2>&1 || true
}
vorbix_start_null_sink
unset -f vorbix_start_null_sink
