# The Windows build of the client under Wine and Xvfb (scripts/test-windows.sh runs it with
# VORBIX_WINDOWS_APP_DIR naming build-windows/app; without it the test skips). Its game is
# the 64-bit recording .exe of wine_launch.cmake; a Call of Duty 2 1.0 is the versioned
# program of unit/found_games.cmake.
find_program(VORBIX_MINGW_CC x86_64-w64-mingw32-gcc)
find_program(VORBIX_MINGW32_CC i686-w64-mingw32-gcc)
find_program(VORBIX_MINGW32_WINDRES i686-w64-mingw32-windres)
find_program(VORBIX_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(VORBIX_MINGW_CC AND VORBIX_MINGW32_CC AND VORBIX_MINGW32_WINDRES AND VORBIX_MINGW_WINDRES)
    vorbix_add_test(NAME windows_client_e2e_test KIND e2e MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_client_e2e_test.cpp)
    add_dependencies(windows_client_e2e_test vorbix_windows_recorder vorbix_versioned_programs)
    target_compile_definitions(windows_client_e2e_test PRIVATE
        VORBIX_WINDOWS_RECORDER="${CMAKE_BINARY_DIR}/tests/recorder.exe"
        VORBIX_PROGRAMS_DIR="${CMAKE_BINARY_DIR}/tests/programs"
        VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
endif()
