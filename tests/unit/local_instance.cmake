# What differs per system: on Linux, the folder that holds the name where the desktop
# gives no runtime folder of the user's alone.
if(WIN32)
    set(system_cases)
else()
    set(system_cases ${CMAKE_CURRENT_LIST_DIR}/private_folder_linux_test.cpp)
endif()
vorbix_add_test(NAME local_instance_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/local_instance_test.cpp ${system_cases}
                LIBS vorbix_client)
