if(WIN32)
    # A game that ends as it is told, beside the recorder.
    add_executable(vorbix_ending ${CMAKE_SOURCE_DIR}/tests/support/ending_win.c)
    set_target_properties(vorbix_ending PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra"
                          LINK_OPTIONS -municode RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    vorbix_add_test(NAME launcher_test KIND unit MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_windows_test.cpp)
    add_dependencies(launcher_test vorbix_ending)
    target_compile_definitions(launcher_test PRIVATE
        VORBIX_ENDING="${vorbix_test_path_prefix}$<TARGET_FILE:vorbix_ending>")
else()
    vorbix_add_test(NAME launcher_test KIND unit MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_test.cpp)
endif()
