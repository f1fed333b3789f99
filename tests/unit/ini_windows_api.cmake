# The reader beside Windows' own profile functions: Windows only, in a Czech locale, so that
# files without a byte order mark are read in windows-1250 as on a Czech Windows. The
# machine need not have that locale: it is made below the build folder.
if(NOT WIN32)
    return()
endif()
find_program(VORBIX_LOCALEDEF localedef REQUIRED)
set(vorbix_locales ${CMAKE_BINARY_DIR}/locales)
add_test(NAME windows.czech_locale
         COMMAND sh -c "[ -d \"$0/cs_CZ.UTF-8\" ] || { mkdir -p \"$0\" && \"$1\" -i cs_CZ -f UTF-8 \"$0/cs_CZ.UTF-8\"; }"
                 ${vorbix_locales} ${VORBIX_LOCALEDEF})
set_tests_properties(windows.czech_locale PROPERTIES FIXTURES_SETUP czech_locale LABELS unit)

vorbix_add_test(NAME ini_windows_api_test KIND unit
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_windows_api_test.cpp LIBS GTest::gtest_main)
set_property(TEST unit.ini_windows_api_test APPEND PROPERTY ENVIRONMENT
             "LOCPATH=${vorbix_locales}" "LC_ALL=cs_CZ.UTF-8")
set_property(TEST unit.ini_windows_api_test APPEND PROPERTY FIXTURES_REQUIRED czech_locale)
