vorbix_add_test(NAME web_engine_view_test KIND gui
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_engine_view_test.cpp LIBS vorbix_client Qt6::Test)
