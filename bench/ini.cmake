# Reading one key from a 2,000-line INI file, and writing one into it.
find_package(benchmark REQUIRED)
add_executable(bench_ini ${CMAKE_CURRENT_LIST_DIR}/bench_ini.cpp)
set_target_properties(bench_ini PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_ini PRIVATE vorbix_common benchmark::benchmark)
