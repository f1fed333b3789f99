vorbix_add_test(NAME smoke_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/smoke_test.cpp
                LIBS GTest::gtest_main)
