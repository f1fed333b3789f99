# Starts through Steam and Wine as the Linux launchers' records say.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME game_start_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_start_test.cpp)
