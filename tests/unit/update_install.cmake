# Windows' own rules for files in use; on Linux the update run's tests put releases in
# place (update_run.cmake).
if(NOT WIN32)
    return()
endif()
vorbix_add_test(NAME update_install_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_install_windows_test.cpp)
add_dependencies(update_install_test vorbix_ending)
target_compile_definitions(update_install_test PRIVATE
    VORBIX_ENDING="${vorbix_test_path_prefix}$<TARGET_FILE:vorbix_ending>")
