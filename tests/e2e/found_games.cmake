# One road from a found game to its start: every install of the whole fake home joined
# through the real program, what the recorder saw against what --find-games --json said.
vorbix_add_test(NAME found_games_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/found_games_e2e_test.cpp LIBS vorbix_client)
add_dependencies(found_games_e2e_test Vorbix)
