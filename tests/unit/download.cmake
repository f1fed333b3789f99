vorbix_add_test(NAME download_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_test.cpp
                LIBS vorbix_common)
