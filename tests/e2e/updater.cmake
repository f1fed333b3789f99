# The real vorbix_update under Xvfb against the demo site server with a signed release.
vorbix_add_test(NAME updater_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_e2e_test.cpp
                LIBS GTest::gtest)
add_dependencies(updater_e2e_test vorbix_update vorbix_release vorbix_site)
target_compile_definitions(updater_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
