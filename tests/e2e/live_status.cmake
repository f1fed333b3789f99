# The real Vorbix against fake game servers: --status --json without a display, and
# the main window's tooltip and dimmed caption under Xvfb.
vorbix_add_test(NAME live_status_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_status_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS GTest::gtest Qt6::Gui)
add_dependencies(live_status_e2e_test Vorbix vorbix_game_servers vorbix_site)
target_compile_definitions(live_status_e2e_test PRIVATE
    VORBIX_GAME_SERVERS="$<TARGET_FILE:vorbix_game_servers>"
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
