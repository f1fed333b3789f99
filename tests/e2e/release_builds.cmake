# The client of three later releases for the release runs: the same code built as
# 1.8.4, 1.8.5 and 1.8.6 (serials 1 to 3), each as tests/releases/<version>/Vorbix.
foreach(serial 1 2 3)
    math(EXPR patch "${serial} + 3")
    set(version 1.8.${patch})
    string(REPLACE "." "_" name ${version})
    vorbix_release_info_source(info release_info_${name} ${version} ${serial})
    add_executable(vorbix_client_${name} ${CMAKE_SOURCE_DIR}/client/main.cpp ${info})
    target_link_libraries(vorbix_client_${name} PRIVATE vorbix_client)
    set_target_properties(vorbix_client_${name} PROPERTIES OUTPUT_NAME Vorbix
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/releases/${version})
    list(APPEND VORBIX_RELEASE_CLIENTS vorbix_client_${name})
endforeach()
