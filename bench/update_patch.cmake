# Bytes and time of an update by patch against the whole files and zstd --patch-from by hand:
# the client rebuilt as the next release (tests/e2e/release_builds.cmake), the same with one
# line of its code changed, and a changed sound.

# The next release's client with one line more in its main(): its code moves as a real fix
# moves it.
set(one_line_main ${CMAKE_SOURCE_DIR}/client/main.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${one_line_main})
file(READ ${one_line_main} main_source)
set(named_line "QCoreApplication::setApplicationName(QStringLiteral(\"Vorbix\"));")
string(REPLACE "${named_line}"
       "${named_line}\n    QCoreApplication::setOrganizationName(QStringLiteral(\"Tarnhold\"));"
       changed_source "${main_source}")
if(changed_source STREQUAL main_source)
    message(FATAL_ERROR "bench/update_patch.cmake: client/main.cpp no longer holds ${named_line}")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/one_line_main.cpp CONTENT "${changed_source}"
     @ONLY)
vorbix_later_version(one_line_version 2)
vorbix_release_info_source(one_line_info bench_one_line_release_info ${one_line_version} 2)
add_executable(bench_client_one_line ${CMAKE_BINARY_DIR}/generated/one_line_main.cpp
               ${one_line_info})
target_link_libraries(bench_client_one_line PRIVATE vorbix_client)
set_target_properties(bench_client_one_line PROPERTIES OUTPUT_NAME Vorbix
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/one-line)

add_executable(bench_update_patch ${CMAKE_CURRENT_LIST_DIR}/bench_update_patch.cpp)
set_target_properties(bench_update_patch PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_update_patch PRIVATE vorbix_updater)
target_compile_definitions(bench_update_patch PRIVATE
    VORBIX_RELEASE_TOOL="$<TARGET_FILE:vorbix_release>"
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    VORBIX_CLIENT_BEFORE="$<TARGET_FILE:vorbix_client_release_1>"
    VORBIX_CLIENT_AFTER="$<TARGET_FILE:vorbix_client_release_2>"
    VORBIX_CLIENT_ONE_LINE="$<TARGET_FILE:bench_client_one_line>"
    VORBIX_CUE="${VORBIX_APP_DIR}/tada.wav")
add_dependencies(bench_update_patch vorbix_release vorbix_site vorbix_client_release_1
                 vorbix_client_release_2 bench_client_one_line vorbix_cues)
