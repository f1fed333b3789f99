vorbix_add_test(NAME update_check_test KIND gui MAIN widgets
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp
                LIBS vorbix_gui_test_support)
