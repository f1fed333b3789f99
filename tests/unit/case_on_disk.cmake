# Names in their letter case on disk: through the file system's entries on Windows, by
# listing folders on Linux.
vorbix_add_test(NAME case_on_disk_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/case_on_disk_test.cpp)
