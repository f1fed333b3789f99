# The publisher's tool (tools/vorbix_release) is built only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME release_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/release_test.cpp
                LIBS GTest::gtest_main)
add_dependencies(release_test vorbix_release)
# Windows release folders: the versioned programs of found_games.cmake.
if(TARGET vorbix_versioned_programs)
    add_dependencies(release_test vorbix_versioned_programs)
    target_compile_definitions(release_test PRIVATE
        VORBIX_PROGRAMS_DIR="${CMAKE_BINARY_DIR}/tests/programs")
endif()
