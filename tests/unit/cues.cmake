# The widgets' sound player (ui/) is not in the Windows build of these tests.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME cues_test KIND unit MAIN widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/cues_test.cpp
                LIBS vorbix_ui)
add_dependencies(cues_test vorbix_cues)
# The same tests once more where no audio server can be reached: a cue then "plays"
# forever, and waiting must still end.
add_test(NAME unit.cues_without_audio_device COMMAND cues_test)
set_tests_properties(unit.cues_without_audio_device PROPERTIES
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PULSE_SERVER=unix:/nonexistent/pulse"
                     TIMEOUT 120 LABELS unit)
