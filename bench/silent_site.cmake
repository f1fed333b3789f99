# The real Vorbix against a site that takes connections and never answers: how long its
# start-up takes until the update server error window (under Xvfb when no display is set).
add_executable(bench_silent_site ${CMAKE_CURRENT_LIST_DIR}/bench_silent_site.cpp)
set_target_properties(bench_silent_site PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_silent_site PRIVATE vorbix_test_support)
target_compile_definitions(bench_silent_site PRIVATE
    VORBIX_APP_DIR="${VORBIX_APP_DIR}"
    VORBIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VORBIX_DEMO_SITE="${CMAKE_BINARY_DIR}/site/www")
add_dependencies(bench_silent_site Vorbix vorbix_webengine)
