# The real Vorbix under Xvfb against the demo site server.
vorbix_add_test(NAME settings_e2e_test KIND e2e MAIN core SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS vorbix_ui GTest::gtest)
add_dependencies(settings_e2e_test Vorbix vorbix_site)
target_compile_definitions(settings_e2e_test PRIVATE VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
