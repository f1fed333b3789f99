vorbix_add_test(NAME release_patch_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/release_patch_test.cpp
                LIBS vorbix_common vorbix_zstd GTest::gtest_main)
