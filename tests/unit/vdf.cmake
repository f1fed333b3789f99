# Steam's records are read only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME vdf_test KIND unit MAIN core SOURCES ${CMAKE_CURRENT_LIST_DIR}/vdf_test.cpp)
