vorbix_add_test(NAME signature_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/signature_test.cpp
                LIBS GTest::gtest_main)
