# Start-up of the real Vorbix while the desktop's StatusNotifier watcher hangs, beside one
# without a watcher (under Xvfb when no display is set), against the demo site.
add_executable(bench_hung_tray ${CMAKE_CURRENT_LIST_DIR}/bench_hung_tray.cpp)
set_target_properties(bench_hung_tray PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_hung_tray PRIVATE vorbix_test_support)
target_compile_definitions(bench_hung_tray PRIVATE
    VORBIX_APP_DIR="${VORBIX_APP_DIR}"
    VORBIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORBIX_DEMO_SITE="${CMAKE_BINARY_DIR}/site/www"
    VORBIX_RECORDER="$<TARGET_FILE:vorbix_recorder>"
    VORBIX_DESKTOP_SERVICES="$<TARGET_FILE:vorbix_desktop_services>")
add_dependencies(bench_hung_tray Vorbix vorbix_webengine vorbix_site vorbix_recorder
                 vorbix_desktop_services)
