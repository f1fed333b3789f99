# The real Vorbix's command line with no display at all: --help and wrong options.
vorbix_add_test(NAME command_line_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_e2e_test.cpp)
add_dependencies(command_line_e2e_test Vorbix)
