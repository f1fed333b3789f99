# A download holds back real X input (xdotool under Xvfb) while timers keep running.
vorbix_add_test(NAME download_input_e2e_test KIND e2e MAIN widgets
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_input_e2e_test.cpp
                LIBS vorbix_common Qt6::Widgets Qt6::Test)
