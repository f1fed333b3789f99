# The real Vorbix under Xvfb with a StatusNotifier tray: its balloons through the
# notification service of the test's session bus.
vorbix_add_test(NAME tray_notification_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/tray_notification_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS Qt6::DBus GTest::gtest)
add_dependencies(tray_notification_e2e_test Vorbix vorbix_site)
target_compile_definitions(tray_notification_e2e_test PRIVATE
                           VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")
