vorbix_add_test(NAME steam_games_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/steam_games_test.cpp)
