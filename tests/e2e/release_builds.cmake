# The client of three later releases for the release runs: the same code built as the next
# three versions (serials 1 to 3), each as tests/releases/<version>/Vorbix.
foreach(serial 1 2 3)
    set(release_version ${vorbix_later_version_${serial}})
    vorbix_client_as_release(vorbix_client_release_${serial} ${release_version} ${serial}
                             ${CMAKE_BINARY_DIR}/tests/releases/${release_version})
endforeach()
