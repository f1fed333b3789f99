# The real Vorbix against a site that takes connections and never answers: how long its
# start-up takes until the update server error window (under Xvfb when no display is set).
vorbix_client_bench(bench_silent_site)
