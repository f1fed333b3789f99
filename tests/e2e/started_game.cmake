# A game started by the real client keeps nothing of it, not even its web engine.
vorbix_add_test(NAME started_game_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/started_game_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS GTest::gtest)
add_dependencies(started_game_e2e_test Vorbix vorbix_webengine vorbix_site)
target_compile_definitions(started_game_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
