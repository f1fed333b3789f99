# Read by cpack as each generator starts, before anything is installed or packed: refuses
# an archive or a package that could never take an update (no community key) or would
# take any older release (no serial). Refused here, cpack stops with the reason and does
# not go on to pack.
set(made ${CPACK_VORBIX_MADE})

# UpdatePublicKey of a site.ini as the programs read it: section Site, names in any letter
# case, blanks around names and values ignored, the first occurrence counts.
function(read_update_public_key ini out)
    file(STRINGS ${ini} lines)
    set(section "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line MATCHES "^\\[(.*)\\]$")
            string(STRIP "${CMAKE_MATCH_1}" section)
            string(TOLOWER "${section}" section)
        elseif(section STREQUAL "site" AND line MATCHES "^([^=]*)=(.*)$")
            string(STRIP "${CMAKE_MATCH_1}" name)
            string(TOLOWER "${name}" name)
            if(name STREQUAL "updatepublickey")
                string(STRIP "${CMAKE_MATCH_2}" key)
                set(${out} "${key}" PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

set(site_ini ${CPACK_VORBIX_SITE_INI})
if(NOT EXISTS "${site_ini}")
    message(FATAL_ERROR "No ${made}: the site.ini ${site_ini} does not exist.")
endif()
read_update_public_key(${site_ini} key)
if(key STREQUAL "")
    message(FATAL_ERROR
            "No ${made}: ${site_ini} has no UpdatePublicKey, so a player installed from it "
            "would refuse every update. Build with the community's own site.ini: "
            "-DVORBIX_SITE_INI=<file>, its key written by `vorbix_release pubkey <secret key "
            "file> --site-ini <file>` (docs/releasing.md).")
endif()
if(NOT key MATCHES "^[0-9a-fA-F]+$")
    set(malformed TRUE)
else()
    string(LENGTH "${key}" digits)
    if(NOT digits EQUAL 64)
        set(malformed TRUE)
    endif()
endif()
if(malformed)
    message(FATAL_ERROR "No ${made}: UpdatePublicKey in ${site_ini} is not 64 hex digits: "
                        "'${key}' (docs/releasing.md).")
endif()
set(serial ${CPACK_VORBIX_RELEASE_SERIAL})
if(NOT serial MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR
            "No ${made}: it must know the release it holds, so that it refuses older ones. "
            "Build with -DVORBIX_RELEASE_SERIAL=<the serial this release is published with> "
            "(docs/releasing.md); it is '${serial}'.")
endif()

