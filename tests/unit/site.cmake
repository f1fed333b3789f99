# The demo site program (site/) is built only on Linux.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME site_test KIND unit MAIN core SOURCES ${CMAKE_CURRENT_LIST_DIR}/site_test.cpp
                LIBS vorbix_common)
target_compile_definitions(site_test PRIVATE VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
add_dependencies(site_test vorbix_site)
