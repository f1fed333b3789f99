# The Windows installer under Wine, made from the Windows build that
# VORBIX_WINDOWS_BUILD_DIR names (scripts/test-windows.sh: build-windows-test); without it
# the test skips.
find_program(VORBIX_MAKENSIS makensis)
find_program(VORBIX_WINE_FOR_INSTALLER wine)
if(VORBIX_MAKENSIS AND VORBIX_WINE_FOR_INSTALLER)
    vorbix_add_test(NAME windows_installer_e2e_test KIND e2e MAIN core TIMEOUT 600
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_installer_e2e_test.cpp)
    # e2e_support.h names the demo site server, which this test does not start.
    target_compile_definitions(windows_installer_e2e_test PRIVATE
        VORBIX_CMAKE="${CMAKE_COMMAND}" VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
endif()
