# Reading a fresh prefix's 1.7 MB system.reg, and the games of a prefix found through it.
find_package(benchmark REQUIRED)
add_executable(bench_wine_prefixes ${CMAKE_CURRENT_LIST_DIR}/bench_wine_prefixes.cpp)
set_target_properties(bench_wine_prefixes PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_wine_prefixes PRIVATE vorbix_common benchmark::benchmark)
