# A player's install into a temporary home: cmake --install, the portable archive (packed
# only with a key and a release serial) and its install.sh, the installed client refusing
# an older release and updating itself under Xvfb, and the uninstall.
vorbix_add_test(NAME install_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/install_e2e.h TIMEOUT 900 LIBS GTest::gtest Qt6::Gui)
add_dependencies(install_e2e_test Vorbix vorbix_update vorbix_release vorbix_site vorbix_cues
                 vorbix_desktop_files vorbix_client_release_1
                 vorbix_client_release_2)
target_compile_definitions(install_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    VORBIX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VORBIX_RELEASES_DIR="${CMAKE_BINARY_DIR}/tests/releases"
    VORBIX_CMAKE="${CMAKE_COMMAND}"
    VORBIX_CPACK="${CMAKE_CPACK_COMMAND}")
