vorbix_add_test(NAME download_test KIND unit MAIN core SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_test.cpp
                LIBS vorbix_common)
