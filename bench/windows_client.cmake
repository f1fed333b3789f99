# Start-up of the Windows build (VORBIX_WINDOWS_APP_DIR, else build-windows/app) under Wine
# beside the Linux build, on one Xvfb against one loopback demo site.
add_executable(bench_windows_client ${CMAKE_CURRENT_LIST_DIR}/bench_windows_client.cpp)
set_target_properties(bench_windows_client PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_windows_client PRIVATE vorbix_test_support)
target_compile_definitions(bench_windows_client PRIVATE
    VORBIX_APP_DIR="${VORBIX_APP_DIR}"
    VORBIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORBIX_DEMO_SITE="${CMAKE_BINARY_DIR}/site/www")
add_dependencies(bench_windows_client Vorbix vorbix_webengine)
