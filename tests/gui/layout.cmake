vorbix_add_test(NAME layout_test KIND gui MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp
                LIBS vorbix_gui_test_support)
