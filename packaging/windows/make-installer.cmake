# cmake -DBUILD=<Windows build> [-DAPP_DIR=<app folder>] [-DSITE_INI=<file>]
#       [-DSERIAL=<serial>] [-DVERSION=<x.y.z>] [-DOUTPUT=<setup.exe>] [-DMAKENSIS=<makensis>]
#       -P make-installer.cmake
# The Windows installer of an app folder, with the community's site.ini and release serial
# (refused, and why, as the Debian package and the archive are without them). The player's
# files that a client run left in the app folder stay out of it.
# What is not given comes from the build (its installer.cmake): its app folder, site.ini,
# serial, version, join shortcuts and icon, and BUILD/Vorbix-<version>-setup.exe.
include(${CMAKE_CURRENT_LIST_DIR}/../release_checks.cmake)
if(DEFINED BUILD)
    include(${BUILD}/installer.cmake)
endif()

foreach(argument APP_DIR SITE_INI SERIAL VERSION JOIN_SHORTCUTS ICON OUTPUT)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "make-installer.cmake needs -D${argument}=...")
    endif()
endforeach()
foreach(path APP_DIR SITE_INI JOIN_SHORTCUTS ICON OUTPUT)
    get_filename_component(${path} "${${path}}" ABSOLUTE)
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "No installer: the version must be <major>.<minor>.<patch>, not '${VERSION}'.")
endif()
if(NOT EXISTS ${APP_DIR}/Vorbix.exe OR NOT EXISTS ${APP_DIR}/vorbix_update.exe)
    message(FATAL_ERROR "No installer: ${APP_DIR} holds no Windows build of Vorbix.")
endif()
vorbix_check_release_files(installer "${SITE_INI}" "${SERIAL}")
if(NOT MAKENSIS)
    find_program(MAKENSIS makensis)
    if(NOT MAKENSIS)
        message(FATAL_ERROR "No installer: makensis is missing (Debian's nsis, scripts/setup.sh).")
    endif()
endif()

# What the client and the updater write into their folder, never part of a release.
set(players_files data.dat lng.dat online.inf statistic.inf version.inf list.inf update.dat
    refused.dat release.manifest release.manifest.sig)
set(files ${OUTPUT}.files)
file(REMOVE_RECURSE ${files} ${files}.nsh)
file(COPY ${APP_DIR}/ DESTINATION ${files}
     PATTERN ".vorbix-staging*" EXCLUDE PATTERN "*.part" EXCLUDE)
foreach(name ${players_files})
    file(REMOVE ${files}/${name})
endforeach()
vorbix_lay_release_files(${files} "${SITE_INI}" "${SERIAL}")

# The files in a fixed order (NSIS's own File /r takes the order of the build machine's
# folders), each into its folder below $INSTDIR.
file(GLOB_RECURSE names RELATIVE ${files} LIST_DIRECTORIES false ${files}/*)
list(SORT names)
set(file_list "")
set(folder "-")
foreach(name ${names})
    get_filename_component(name_folder "${name}" DIRECTORY)
    if(NOT name_folder STREQUAL folder)
        set(folder "${name_folder}")
        string(REPLACE "/" "\\" windows_folder "\\${folder}")
        string(REGEX REPLACE "\\\\$" "" windows_folder "${windows_folder}")
        string(APPEND file_list "SetOutPath \"$INSTDIR${windows_folder}\"\n")
    endif()
    string(REPLACE "$" "$$" source "${files}/${name}")
    string(APPEND file_list "File \"${source}\"\n")
endforeach()
file(WRITE ${files}.nsh "${file_list}")

execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${VERSION}
                        -DSERIAL=${SERIAL} -DFILES=${files}.nsh -DJOIN_SHORTCUTS=${JOIN_SHORTCUTS}
                        -DICON=${ICON} -DOUTFILE=${OUTPUT} ${CMAKE_CURRENT_LIST_DIR}/vorbix.nsi
                RESULT_VARIABLE made)
file(REMOVE_RECURSE ${files} ${files}.nsh)
if(NOT made EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "No installer: makensis failed (${made}).")
endif()
message(STATUS "Windows installer: ${OUTPUT}")
