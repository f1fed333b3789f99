vorbix_add_test(NAME screen_fit_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_fit_test.cpp
                LIBS vorbix_common GTest::gtest_main)
