# Windows games through real Wine: stand-ins built with mingw-w64 record what they got.
# The real games are 32-bit programs; the 64-bit stand-in runs where those cannot.
find_program(VORBIX_MINGW_CC x86_64-w64-mingw32-gcc)
find_program(VORBIX_MINGW32_CC i686-w64-mingw32-gcc)
if(VORBIX_MINGW_CC AND VORBIX_MINGW32_CC)
    set(windows_recorder ${CMAKE_BINARY_DIR}/tests/recorder.exe)
    set(windows_recorder32 ${CMAKE_BINARY_DIR}/tests/recorder32.exe)
    foreach(compiler_and_output "${VORBIX_MINGW_CC}|${windows_recorder}"
                                "${VORBIX_MINGW32_CC}|${windows_recorder32}")
        string(REPLACE "|" ";" pair "${compiler_and_output}")
        list(GET pair 0 compiler)
        list(GET pair 1 output)
        add_custom_command(OUTPUT ${output}
            COMMAND ${compiler} -O2 -Wall -Wextra -o ${output}
                    ${CMAKE_SOURCE_DIR}/tests/support/recorder_win.c -lshell32
            DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/recorder_win.c VERBATIM)
    endforeach()
    add_custom_target(vorbix_windows_recorder DEPENDS ${windows_recorder} ${windows_recorder32})

    vorbix_add_test(NAME wine_launch_e2e_test KIND e2e MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wine_launch_e2e_test.cpp)
    add_dependencies(wine_launch_e2e_test vorbix_windows_recorder Vorbix vorbix_site)
    target_compile_definitions(wine_launch_e2e_test PRIVATE
        VORBIX_WINDOWS_RECORDER="${windows_recorder}"
        VORBIX_WINDOWS_RECORDER32="${windows_recorder32}"
        VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
endif()
