vorbix_add_test(NAME release_manifest_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/release_manifest_test.cpp
                LIBS vorbix_common GTest::gtest_main)
