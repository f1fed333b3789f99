# Start-up of the real Vorbix while the desktop's StatusNotifier watcher hangs, beside one
# without a watcher (under Xvfb when no display is set), against the demo site.
vorbix_client_bench(bench_hung_tray
    DEFINITIONS VORBIX_RECORDER="$<TARGET_FILE:vorbix_recorder>"
                VORBIX_DESKTOP_SERVICES="$<TARGET_FILE:vorbix_desktop_services>"
    DEPENDS vorbix_site vorbix_recorder vorbix_desktop_services)
