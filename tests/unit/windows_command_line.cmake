# The command lines of Windows programs and of cmd.exe: plain string rules on both systems;
# the real cmd.exe reads them in the Windows build.
vorbix_add_test(NAME windows_command_line_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_command_line_test.cpp LIBS GTest::gtest_main)
if(WIN32)
    vorbix_add_test(NAME windows_command_line_cmd_test KIND unit MAIN core
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_command_line_cmd_test.cpp)
endif()
