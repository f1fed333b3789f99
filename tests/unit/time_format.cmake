vorbix_add_test(NAME time_format_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/time_format_test.cpp LIBS GTest::gtest_main)
