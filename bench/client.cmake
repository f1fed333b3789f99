# Start-up times, memory and click-to-launch latency of the real Vorbix (under Xvfb
# when no display is set) against the demo site.
add_executable(bench_client ${CMAKE_CURRENT_LIST_DIR}/bench_client.cpp)
set_target_properties(bench_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_client PRIVATE vorbix_test_support)
target_compile_definitions(bench_client PRIVATE
    VORBIX_APP_DIR="${VORBIX_APP_DIR}"
    VORBIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORBIX_DEMO_SITE="${CMAKE_BINARY_DIR}/site/www"
    VORBIX_RECORDER="$<TARGET_FILE:vorbix_recorder>"
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
add_dependencies(bench_client Vorbix vorbix_site vorbix_recorder)
