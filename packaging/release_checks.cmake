# What every release made for new players holds (the Debian package, the archive, the
# Windows installer): the community's site.ini and the release's serial. Included by
# release_contents.cmake inside CPack and by windows/make-installer.cmake.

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

# Stops with why when <made> (what is being made: "package", "archive", ...) could never
# take an update or would take any older release.
function(vorbix_check_release_files made site_ini serial)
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
    if(NOT serial MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR
                "No ${made}: it must know the release it holds, so that it refuses older ones. "
                "Build with -DVORBIX_RELEASE_SERIAL=<the serial this release is published with> "
                "(docs/releasing.md); it is '${serial}'.")
    endif()
endfunction()

# The community's site.ini and the release serial laid into the app folder <app>.
function(vorbix_lay_release_files app site_ini serial)
    file(COPY_FILE ${site_ini} ${app}/site.ini)
    file(WRITE ${app}/release.dat "[Setting]\r\nserial=${serial}\r\n")
endfunction()
