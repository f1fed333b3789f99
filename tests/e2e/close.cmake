# The real Vorbix under Xvfb: its close while a counter download is stuck.
vorbix_add_test(NAME close_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/close_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS GTest::gtest)
add_dependencies(close_e2e_test Vorbix vorbix_site)
target_compile_definitions(close_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
