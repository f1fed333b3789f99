vorbix_add_test(NAME update_run_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_run_test.cpp
                LIBS vorbix_updater GTest::gtest_main)
