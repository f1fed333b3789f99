# Throughput of a whole update run against curl fetching the same files.
add_executable(bench_update_run ${CMAKE_CURRENT_LIST_DIR}/bench_update_run.cpp)
set_target_properties(bench_update_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_update_run PRIVATE vorbix_updater)
target_compile_definitions(bench_update_run PRIVATE
    VORBIX_RELEASE_TOOL="$<TARGET_FILE:vorbix_release>"
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
add_dependencies(bench_update_run vorbix_release vorbix_site)
