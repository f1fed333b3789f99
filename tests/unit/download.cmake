# What differs per system: a file's mode bits on Linux, a file held open on Windows.
if(WIN32)
    set(system_cases download_windows_test.cpp)
else()
    set(system_cases download_linux_test.cpp)
endif()
vorbix_add_test(NAME download_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_test.cpp
                        ${CMAKE_CURRENT_LIST_DIR}/${system_cases} LIBS vorbix_common)
