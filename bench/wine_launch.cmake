# From the start of a Windows game to its own main() under Wine, cold and warm.
if(TARGET vorbix_windows_recorder)
    add_executable(bench_wine_launch ${CMAKE_CURRENT_LIST_DIR}/bench_wine_launch.cpp)
    set_target_properties(bench_wine_launch PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                          ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(bench_wine_launch PRIVATE vorbix_test_support)
    target_compile_definitions(bench_wine_launch PRIVATE
        VORBIX_WINDOWS_RECORDER="${CMAKE_BINARY_DIR}/tests/recorder.exe"
        VORBIX_WINDOWS_RECORDER32="${CMAKE_BINARY_DIR}/tests/recorder32.exe")
    add_dependencies(bench_wine_launch vorbix_windows_recorder)
endif()
