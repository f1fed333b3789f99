# Three releases one after another as docs/releasing.md makes them, taken by a player
# through the real client and updater under Xvfb, against a loopback site that counts
# requests.
vorbix_add_test(NAME release_run_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/release_run_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h TIMEOUT 900 LIBS GTest::gtest)
add_dependencies(release_run_e2e_test Vorbix vorbix_update vorbix_release vorbix_cues
                 vorbix_client_release_1 vorbix_client_release_2 vorbix_client_release_3)
target_compile_definitions(release_run_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    VORBIX_RELEASES_DIR="${CMAKE_BINARY_DIR}/tests/releases")
