# One round of fourteen game-server queries against loopback fakes: wall and CPU time.
add_executable(bench_query ${CMAKE_CURRENT_LIST_DIR}/bench_query.cpp)
set_target_properties(bench_query PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_query PRIVATE vorbix_test_support)
add_dependencies(bench_query vorbix_game_servers)
