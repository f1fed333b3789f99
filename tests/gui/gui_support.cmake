# Recording seams for the widget tests of both programs' windows.
add_library(vorbix_gui_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/recording_services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/recording_services.h)
target_link_libraries(vorbix_gui_test_support PUBLIC vorbix_client Qt6::Test GTest::gtest)
