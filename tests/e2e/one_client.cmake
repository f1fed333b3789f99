# One client per player under openbox: later starts and --join hand over to it.
vorbix_add_test(NAME one_client_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/one_client_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS GTest::gtest)
add_dependencies(one_client_e2e_test Vorbix vorbix_site)
target_compile_definitions(one_client_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
