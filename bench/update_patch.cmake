# Bytes and time of an update by patch against the whole files and zstd --patch-from by hand:
# the client rebuilt as the next release (tests/e2e/release_builds.cmake), and a changed sound.
add_executable(bench_update_patch ${CMAKE_CURRENT_LIST_DIR}/bench_update_patch.cpp)
set_target_properties(bench_update_patch PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_update_patch PRIVATE vorbix_updater)
target_compile_definitions(bench_update_patch PRIVATE
    VORBIX_RELEASE_TOOL="$<TARGET_FILE:vorbix_release>"
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    VORBIX_CLIENT_BEFORE="$<TARGET_FILE:vorbix_client_1_8_4>"
    VORBIX_CLIENT_AFTER="$<TARGET_FILE:vorbix_client_1_8_5>"
    VORBIX_CUE="${VORBIX_APP_DIR}/tada.wav")
add_dependencies(bench_update_patch vorbix_release vorbix_site vorbix_client_1_8_4
                 vorbix_client_1_8_5 vorbix_cues)
