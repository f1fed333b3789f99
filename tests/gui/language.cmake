vorbix_add_test(NAME language_test KIND gui MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp
                LIBS vorbix_gui_test_support)
