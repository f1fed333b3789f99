# Steam's records are read only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME steam_games_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/steam_games_test.cpp)
