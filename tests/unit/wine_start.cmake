# Games through Wine exist only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME wine_start_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/wine_start_test.cpp)
