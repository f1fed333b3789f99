# vorbix_zstd: libzstd. On Linux Debian's (libzstd-dev); the MinGW toolchain has none, so
# the Windows build compiles the library's sources from Debian's source package of the
# installed version, which scripts/windows-prepare.sh unpacks and names in VORBIX_ZSTD_SOURCE.
if(WIN32)
    set(VORBIX_ZSTD_SOURCE "$ENV{VORBIX_ZSTD_SOURCE}" CACHE PATH
        "The unpacked source of Debian's libzstd package (scripts/windows-prepare.sh)")
    if(NOT EXISTS ${VORBIX_ZSTD_SOURCE}/lib/zstd.h)
        message(FATAL_ERROR "VORBIX_ZSTD_SOURCE must name the unpacked source of libzstd, "
                            "not '${VORBIX_ZSTD_SOURCE}'")
    endif()
    enable_language(C)
    file(GLOB zstd_sources ${VORBIX_ZSTD_SOURCE}/lib/common/*.c
         ${VORBIX_ZSTD_SOURCE}/lib/compress/*.c ${VORBIX_ZSTD_SOURCE}/lib/decompress/*.c)
    add_library(vorbix_zstd STATIC ${zstd_sources})
    target_include_directories(vorbix_zstd SYSTEM PUBLIC ${VORBIX_ZSTD_SOURCE}/lib)
    # Portable C only (the decoder's x86-64 assembly is written for the System V ABI), one
    # thread, and the library's own warnings rather than ours.
    target_compile_definitions(vorbix_zstd PRIVATE ZSTD_DISABLE_ASM)
    set_target_properties(vorbix_zstd PROPERTIES COMPILE_OPTIONS "")
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
    add_library(vorbix_zstd ALIAS PkgConfig::ZSTD)
endif()
