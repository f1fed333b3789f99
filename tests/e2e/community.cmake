# The real Vorbix under Xvfb: every community window opened from the main window.
vorbix_add_test(NAME community_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/community_e2e_test.cpp
                LIBS vorbix_ui Qt6::Network GTest::gtest)
add_dependencies(community_e2e_test Vorbix vorbix_site)
target_compile_definitions(community_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
