# The event loop's delay while a Wine floods its standard error.
add_executable(bench_wine_flood ${CMAKE_CURRENT_LIST_DIR}/bench_wine_flood.cpp)
set_target_properties(bench_wine_flood PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_wine_flood PRIVATE vorbix_common)
