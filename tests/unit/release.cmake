# The publisher's tool (tools/vorbix_release) is built only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME release_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/release_test.cpp
                LIBS GTest::gtest_main)
add_dependencies(release_test vorbix_release)
