# Windows' own rules for files in use; on Linux the update run's tests put releases in
# place (update_run.cmake).
if(NOT WIN32)
    return()
endif()
vorbix_add_test(NAME update_install_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_install_windows_test.cpp)
# The install in a process of its own that ends itself at a named moment.
add_executable(update_install_child ${CMAKE_CURRENT_LIST_DIR}/update_install_child.cpp)
target_link_libraries(update_install_child PRIVATE vorbix_common)
set_target_properties(update_install_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/tests)
add_dependencies(update_install_test vorbix_ending vorbix_test_library update_install_child)
target_compile_definitions(update_install_test PRIVATE
    VORBIX_ENDING="${vorbix_test_path_prefix}$<TARGET_FILE:vorbix_ending>"
    VORBIX_TEST_LIBRARY="${vorbix_test_path_prefix}$<TARGET_FILE:vorbix_test_library>"
    VORBIX_UPDATE_INSTALL_CHILD="${vorbix_test_path_prefix}$<TARGET_FILE:update_install_child>")
