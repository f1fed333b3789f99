# The updater's windows, its start-up check, its update run and what it says of its key,
# on recording seams and a real loopback server.
foreach(test updater_windows updater_check updater_run updater_key)
    vorbix_add_test(NAME ${test}_test KIND gui MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/updater_support.h
                    LIBS vorbix_updater Qt6::Test GTest::gtest)
endforeach()
