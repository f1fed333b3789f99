# The real programs' command lines with no display at all: --help, --version and wrong options.
vorbix_add_test(NAME command_line_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_e2e_test.cpp)
add_dependencies(command_line_e2e_test Vorbix vorbix_update vorbix_client_release_1)
target_compile_definitions(command_line_e2e_test PRIVATE
    VORBIX_RELEASES_DIR="${CMAKE_BINARY_DIR}/tests/releases")
