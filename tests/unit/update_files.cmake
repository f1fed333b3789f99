vorbix_add_test(NAME update_files_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_files_test.cpp LIBS GTest::gtest_main)
