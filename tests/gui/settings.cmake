vorbix_add_test(NAME settings_test KIND gui MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
                LIBS vorbix_gui_test_support)
