# Bottles and its records exist only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME bottles_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/bottles_test.cpp)
