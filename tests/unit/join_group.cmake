# The client (client/) is not in the Windows build of these tests.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME join_group_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/join_group_test.cpp LIBS GTest::gtest_main)
