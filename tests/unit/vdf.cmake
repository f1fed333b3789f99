vorbix_add_test(NAME vdf_test KIND unit MAIN core SOURCES ${CMAKE_CURRENT_LIST_DIR}/vdf_test.cpp)
