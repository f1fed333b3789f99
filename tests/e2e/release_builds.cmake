# The client of three later releases for the release runs: the same code built as
# 1.8.4, 1.8.5 and 1.8.6 (serials 1 to 3), each as tests/releases/<version>/Vorbix.
foreach(serial 1 2 3)
    math(EXPR patch "${serial} + 3")
    string(REPLACE "." "_" name 1.8.${patch})
    vorbix_client_as_release(vorbix_client_${name} 1.8.${patch} ${serial}
                             ${CMAKE_BINARY_DIR}/tests/releases/1.8.${patch})
endforeach()
