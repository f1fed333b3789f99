# Finding the installed games in a home that holds every launcher's records.
find_package(benchmark REQUIRED)
add_executable(bench_find_games ${CMAKE_CURRENT_LIST_DIR}/bench_find_games.cpp)
set_target_properties(bench_find_games PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_find_games PRIVATE vorbix_common vorbix_test_support
                      benchmark::benchmark)
