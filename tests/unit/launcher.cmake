if(WIN32)
    vorbix_add_test(NAME launcher_test KIND unit MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_windows_test.cpp)
    add_dependencies(launcher_test vorbix_ending)
    target_compile_definitions(launcher_test PRIVATE
        VORBIX_ENDING="${vorbix_test_path_prefix}$<TARGET_FILE:vorbix_ending>")
else()
    vorbix_add_test(NAME launcher_test KIND unit MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_test.cpp)
endif()
