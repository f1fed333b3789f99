vorbix_add_test(NAME pipe_name_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipe_name_test.cpp
                LIBS vorbix_client GTest::gtest_main)
