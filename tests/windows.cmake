# The Windows build's tests run on this machine under Wine, in a prefix of their own below
# the build folder, made once by the first test (a fixture) and kept for the next runs.

# The stand-ins for a game are C programs, as small as a Windows program gets.
enable_language(C)
find_program(VORBIX_WINE wine REQUIRED)
find_program(VORBIX_WINEBOOT wineboot REQUIRED)
find_program(VORBIX_WINESERVER wineserver REQUIRED)
set(VORBIX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# Wine links the prefix's Desktop, Documents and the like to folders of HOME: an empty
# home of the prefix's own, so that no test sees the machine's.
set(wine_home ${CMAKE_BINARY_DIR}/wine-home)
set(wine_environment "WINEPREFIX=${VORBIX_WINE_PREFIX}" "WINEDEBUG=-all")

add_test(NAME windows.wine_prefix
         COMMAND sh -c "[ -f \"$WINEPREFIX/system.reg\" ] || { mkdir -p \"$HOME\" && \
\"$0\" -i && \"$1\" -w; }" ${VORBIX_WINEBOOT} ${VORBIX_WINESERVER})
# No Mono or Gecko to offer to download: these tests have no use for either.
set_tests_properties(windows.wine_prefix PROPERTIES
    ENVIRONMENT "${wine_environment};HOME=${wine_home};WINEDLLOVERRIDES=mscoree,mshtml="
    FIXTURES_SETUP wine_prefix TIMEOUT 240 LABELS unit)

# Beside the test programs, as beside the real ones: the Qt libraries they link and the
# MinGW runtime.
file(GLOB mingw_runtime ${vorbix_toolchain_prefix}/runtime/*.dll)
add_custom_target(vorbix_test_dlls
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::Core>
            $<TARGET_FILE:Qt6::Network> $<TARGET_FILE:Qt6::Test> ${mingw_runtime}
            ${CMAKE_BINARY_DIR}/tests
    VERBATIM)

# Paths built into the tests name this machine's files: a Windows program reaches them
# through Wine's drive Z:, whatever its current drive.
set(vorbix_test_path_prefix Z:)

# The test program of target runs as test under Wine.
function(vorbix_run_under_wine target test)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${VORBIX_WINE})
    add_dependencies(${target} vorbix_test_dlls)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${wine_environment})
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine_prefix)
endfunction()
