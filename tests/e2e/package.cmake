# The Debian package of the build, unpacked into a temporary folder (no root needed): its
# control fields, contents and lintian; its starter's first start, the bring-up to a newer
# package, and the client's self-update in the player's folder under Xvfb.
vorbix_add_test(NAME package_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/package_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/install_e2e.h TIMEOUT 900 LIBS GTest::gtest)
add_dependencies(package_e2e_test Vorbix vorbix_update vorbix_webengine vorbix_release vorbix_site
                 vorbix_cues vorbix_desktop_files vorbix_starter vorbix_deb_files
                 vorbix_client_1_8_4)
target_compile_definitions(package_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    VORBIX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VORBIX_RELEASES_DIR="${CMAKE_BINARY_DIR}/tests/releases"
    VORBIX_CPACK="${CMAKE_CPACK_COMMAND}")
