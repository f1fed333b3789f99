vorbix_add_test(NAME local_instance_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/local_instance_test.cpp LIBS vorbix_client)
