# Finding the Steam games of a home whose libraries hold hundreds of installed apps.
find_package(benchmark REQUIRED)
add_executable(bench_steam ${CMAKE_CURRENT_LIST_DIR}/bench_steam.cpp)
set_target_properties(bench_steam PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_steam PRIVATE vorbix_common benchmark::benchmark)
