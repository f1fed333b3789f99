# The games found on disk: Wine's registry files and prefixes, the versions of Windows
# programs and the native builds. The Windows programs, with and without a version
# resource, are built with mingw-w64 as the real ones would be.
find_program(VORBIX_MINGW32_CC i686-w64-mingw32-gcc)
find_program(VORBIX_MINGW32_WINDRES i686-w64-mingw32-windres)
find_program(VORBIX_MINGW_CC x86_64-w64-mingw32-gcc)
find_program(VORBIX_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(VORBIX_MINGW32_CC AND VORBIX_MINGW32_WINDRES AND VORBIX_MINGW_CC AND VORBIX_MINGW_WINDRES)
    set(programs_source ${CMAKE_SOURCE_DIR}/tests/support/programs)
    set(programs_dir ${CMAKE_BINARY_DIR}/tests/programs)
    set(windows_programs)
    # name | bits | FILEVERSION, or "none" for a program without a version resource
    foreach(row "version10|32|1,0,0,0" "version13|32|1,3,0,0" "version64|64|2,5,7,11"
                "unversioned|32|none")
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 name)
        list(GET row 1 bits)
        list(GET row 2 version)
        if(bits STREQUAL "32")
            set(compiler ${VORBIX_MINGW32_CC})
            set(windres ${VORBIX_MINGW32_WINDRES})
        else()
            set(compiler ${VORBIX_MINGW_CC})
            set(windres ${VORBIX_MINGW_WINDRES})
        endif()
        set(resources)
        if(NOT version STREQUAL "none")
            set(resources ${programs_dir}/${name}.res.o)
            add_custom_command(OUTPUT ${resources}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${programs_dir}
                COMMAND ${windres} -DFILE_VERSION=${version} -i ${programs_source}/version.rc
                        -o ${resources}
                DEPENDS ${programs_source}/version.rc VERBATIM)
        endif()
        add_custom_command(OUTPUT ${programs_dir}/${name}.exe
            COMMAND ${CMAKE_COMMAND} -E make_directory ${programs_dir}
            COMMAND ${compiler} -O2 -s -o ${programs_dir}/${name}.exe
                    ${programs_source}/program.c ${resources}
            DEPENDS ${programs_source}/program.c ${resources} VERBATIM)
        list(APPEND windows_programs ${programs_dir}/${name}.exe)
    endforeach()
    add_custom_target(vorbix_versioned_programs DEPENDS ${windows_programs})

    # Wine's prefixes exist only on Linux; a program's version is read on both.
    set(program_tests file_version)
    if(NOT WIN32)
        list(APPEND program_tests wine_prefixes)
    endif()
    foreach(test ${program_tests})
        vorbix_add_test(NAME ${test}_test KIND unit MAIN core
                        SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}_test.cpp)
        add_dependencies(${test}_test vorbix_versioned_programs)
        target_compile_definitions(${test}_test PRIVATE
            VORBIX_PROGRAMS_DIR="${vorbix_test_path_prefix}${programs_dir}")
    endforeach()
endif()

# Wine's registry, the native builds and the finder's sources are those of Linux.
if(WIN32)
    return()
endif()

vorbix_add_test(NAME wine_registry_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/wine_registry_test.cpp)
vorbix_add_test(NAME native_builds_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/native_builds_test.cpp)
# Reads the registry that Debian's own Wine writes; the first start of a prefix is slow.
find_program(VORBIX_WINE wine)
if(VORBIX_WINE AND TARGET vorbix_versioned_programs)
    vorbix_add_test(NAME real_wine_registry_test KIND unit MAIN core TIMEOUT 240
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_wine_registry_test.cpp)
    add_dependencies(real_wine_registry_test vorbix_versioned_programs)
    target_compile_definitions(real_wine_registry_test PRIVATE
        VORBIX_PROGRAMS_DIR="${programs_dir}" VORBIX_WINE="${VORBIX_WINE}")
endif()
vorbix_add_test(NAME game_finder_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_finder_test.cpp)
