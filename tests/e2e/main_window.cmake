# The real Vorbix under Xvfb against the demo site: start-up, counters, a join, the close.
vorbix_add_test(NAME main_window_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS GTest::gtest)
add_dependencies(main_window_e2e_test Vorbix vorbix_site)
target_compile_definitions(main_window_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
