# A whole update with the real programs under Xvfb: client, hand-over, updater, restart.
vorbix_add_test(NAME full_update_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/full_update_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h TIMEOUT 600 LIBS GTest::gtest)
add_dependencies(full_update_e2e_test Vorbix vorbix_update vorbix_release vorbix_site
                 vorbix_cues)
target_compile_definitions(full_update_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
