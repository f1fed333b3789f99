# Start-up times, memory and click-to-launch latency of the real Vorbix (under Xvfb
# when no display is set) against the demo site.
vorbix_client_bench(bench_client
    DEFINITIONS VORBIX_RECORDER="$<TARGET_FILE:vorbix_recorder>"
                VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    DEPENDS vorbix_site vorbix_recorder)
