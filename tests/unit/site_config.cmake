vorbix_add_test(NAME site_config_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/site_config_test.cpp LIBS GTest::gtest_main)
