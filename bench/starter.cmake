# What the Debian package's starter adds to a start of the client, and its first start.
add_executable(bench_starter ${CMAKE_CURRENT_LIST_DIR}/bench_starter.cpp)
set_target_properties(bench_starter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(bench_starter PRIVATE
    VORBIX_APP_DIR="${VORBIX_APP_DIR}"
    VORBIX_STARTER="$<TARGET_FILE:vorbix_starter>")
add_dependencies(bench_starter vorbix_starter Vorbix vorbix_update vorbix_webengine vorbix_cues)
