vorbix_add_test(NAME launcher_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_test.cpp)
