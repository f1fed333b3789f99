# An update in which 1 of 12 files changed: bytes and time beside fetching every file.
add_executable(bench_changed_files ${CMAKE_CURRENT_LIST_DIR}/bench_changed_files.cpp)
set_target_properties(bench_changed_files PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_changed_files PRIVATE vorbix_updater)
target_compile_definitions(bench_changed_files PRIVATE
    VORBIX_RELEASE_TOOL="$<TARGET_FILE:vorbix_release>"
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
add_dependencies(bench_changed_files vorbix_release vorbix_site)
