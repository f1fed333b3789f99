# Vorbix --join: the real program, a recorder as the game, no display.
vorbix_add_test(NAME join_command_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/join_command_e2e_test.cpp LIBS Qt6::DBus)
add_dependencies(join_command_e2e_test Vorbix)
