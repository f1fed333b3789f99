vorbix_add_test(NAME live_status_test KIND gui MAIN widgets
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_status_test.cpp
                LIBS vorbix_gui_test_support)
