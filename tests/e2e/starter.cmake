# The Debian package's starter, as built for the package, against the shapes a player's
# folder and its release.dat come in, with real clients built as other releases.
vorbix_add_test(NAME starter_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/starter_e2e_test.cpp LIBS GTest::gtest)
add_dependencies(starter_e2e_test vorbix_starter vorbix_update vorbix_cues vorbix_client_release_1
                 vorbix_client_release_2 vorbix_client_release_3)
target_compile_definitions(starter_e2e_test PRIVATE
    VORBIX_STARTER="$<TARGET_FILE:vorbix_starter>"
    VORBIX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VORBIX_RELEASES_DIR="${CMAKE_BINARY_DIR}/tests/releases")
