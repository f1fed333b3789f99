# Windows games through real Wine: a stand-in built with mingw-w64 records what it got.
find_program(VORBIX_MINGW_CC x86_64-w64-mingw32-gcc)
if(VORBIX_MINGW_CC)
    set(windows_recorder ${CMAKE_BINARY_DIR}/tests/recorder.exe)
    add_custom_command(OUTPUT ${windows_recorder}
        COMMAND ${VORBIX_MINGW_CC} -O2 -Wall -Wextra -o ${windows_recorder}
                ${CMAKE_SOURCE_DIR}/tests/support/recorder_win.c -lshell32
        DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/recorder_win.c VERBATIM)
    add_custom_target(vorbix_windows_recorder DEPENDS ${windows_recorder})

    vorbix_add_test(NAME wine_launch_e2e_test KIND e2e MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wine_launch_e2e_test.cpp)
    add_dependencies(wine_launch_e2e_test vorbix_windows_recorder Vorbix vorbix_site)
    target_compile_definitions(wine_launch_e2e_test PRIVATE
        VORBIX_WINDOWS_RECORDER="${windows_recorder}"
        VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
endif()
