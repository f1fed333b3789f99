vorbix_add_test(NAME community_test KIND gui MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/community_test.cpp
                LIBS vorbix_gui_test_support)
