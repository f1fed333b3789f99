# Lutris and its records exist only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME lutris_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/lutris_test.cpp)
