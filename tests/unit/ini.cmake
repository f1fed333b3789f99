vorbix_add_test(NAME ini_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_test.cpp
                LIBS GTest::gtest_main)
