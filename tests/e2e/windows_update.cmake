# An update of the Windows build under Wine and Xvfb, published by the Linux release tool
# (scripts/test-windows.sh runs it with VORBIX_WINDOWS_APP_DIR naming the Windows build's
# app folder; without it the test skips).
vorbix_add_test(NAME windows_update_e2e_test KIND e2e MAIN core TIMEOUT 600
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_update_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h)
add_dependencies(windows_update_e2e_test vorbix_release vorbix_site)
target_compile_definitions(windows_update_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
