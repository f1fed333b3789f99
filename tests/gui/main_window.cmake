vorbix_add_test(NAME main_window_test KIND gui MAIN widgets
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
                LIBS vorbix_gui_test_support)
