# Linux's memory maps of the client (client/, /proc).
if(WIN32)
    return()
endif()
vorbix_add_test(NAME idle_memory_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/idle_memory_test.cpp LIBS vorbix_client)
