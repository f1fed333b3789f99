vorbix_add_test(NAME found_games_test KIND gui MAIN widgets
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/found_games_test.cpp LIBS vorbix_gui_test_support)
