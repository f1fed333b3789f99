# Heroic and its records are read only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME heroic_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/heroic_test.cpp)
