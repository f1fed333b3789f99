vorbix_add_test(NAME server_list_test KIND gui MAIN widgets
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_list_test.cpp
                LIBS vorbix_gui_test_support)
