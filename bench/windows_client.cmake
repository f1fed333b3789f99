# Start-up of the Windows build (VORBIX_WINDOWS_APP_DIR, else build-windows/app) under Wine
# beside the Linux build, on one Xvfb against one loopback demo site.
vorbix_client_bench(bench_windows_client)
