# What differs per system: inodes, modes and the umask on Linux; file identity, the
# read-only attribute and a file held open on Windows.
if(WIN32)
    set(system_cases ini_windows_test.cpp)
else()
    set(system_cases ini_linux_test.cpp)
endif()
vorbix_add_test(NAME ini_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_test.cpp ${CMAKE_CURRENT_LIST_DIR}/${system_cases}
                LIBS GTest::gtest_main)
