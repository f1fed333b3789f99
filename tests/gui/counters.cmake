vorbix_add_test(NAME counters_test KIND gui MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/counters_test.cpp
                LIBS vorbix_gui_test_support)
