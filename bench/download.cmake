# Download throughput against curl fetching the same file from the same loopback server.
add_executable(bench_download ${CMAKE_CURRENT_LIST_DIR}/bench_download.cpp)
set_target_properties(bench_download PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_download PRIVATE vorbix_common vorbix_httpd)
