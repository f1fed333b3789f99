# The real Vorbix under Xvfb with a StatusNotifier tray: its balloons through the
# notification service of the test's session bus.
vorbix_add_test(NAME tray_notification_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/tray_notification_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/desktop_services.h
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS Qt6::DBus GTest::gtest)
add_dependencies(tray_notification_e2e_test Vorbix vorbix_site)
target_compile_definitions(tray_notification_e2e_test PRIVATE
                           VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>")

# The same services in a process of their own, which a test stops to hang them.
add_executable(vorbix_desktop_services ${CMAKE_CURRENT_LIST_DIR}/desktop_services_program.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/desktop_services.h)
target_include_directories(vorbix_desktop_services PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(vorbix_desktop_services PRIVATE Qt6::DBus)
set_target_properties(vorbix_desktop_services PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/tests)

# Vorbix under a tray and a notification service that hang.
vorbix_add_test(NAME stalled_desktop_e2e_test KIND e2e MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/stalled_desktop_e2e_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/client_e2e.h LIBS GTest::gtest)
add_dependencies(stalled_desktop_e2e_test Vorbix vorbix_site vorbix_desktop_services)
target_compile_definitions(stalled_desktop_e2e_test PRIVATE
    VORBIX_SITE_SERVER="$<TARGET_FILE:vorbix_site>"
    VORBIX_DESKTOP_SERVICES="$<TARGET_FILE:vorbix_desktop_services>")
