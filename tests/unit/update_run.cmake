vorbix_add_test(NAME update_run_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_run_test.cpp LIBS vorbix_updater)
add_dependencies(update_run_test vorbix_release)
