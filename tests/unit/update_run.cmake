# The updater (updater/) is not in the Windows build of these tests.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME update_run_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_run_test.cpp LIBS vorbix_updater)
add_dependencies(update_run_test vorbix_release)
# The updater's code in a process of its own that a test kills at a named moment.
add_executable(update_run_child ${CMAKE_CURRENT_LIST_DIR}/update_run_child.cpp)
target_link_libraries(update_run_child PRIVATE vorbix_updater)
set_target_properties(update_run_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(update_run_test update_run_child)
target_compile_definitions(update_run_test PRIVATE
    VORBIX_UPDATE_RUN_CHILD="$<TARGET_FILE:update_run_child>")
