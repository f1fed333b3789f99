vorbix_add_test(NAME launcher_test KIND unit MAIN core SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_test.cpp)
