# Windows' own registry, read through the Windows API: Windows only, in the test prefix.
if(NOT WIN32)
    return()
endif()
vorbix_add_test(NAME windows_registry_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_registry_test.cpp)
