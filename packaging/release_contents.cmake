# Runs inside CPack before the archive or the Debian package is packed: lays the
# community's site.ini and release serial into the app folder (the generator's start has
# refused a package that could never take an update or would take any older release).
include(${CMAKE_CURRENT_LIST_DIR}/release_checks.cmake)
set(tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
vorbix_lay_release_files(${tree}/${CPACK_VORBIX_APP_DIR} "${CPACK_VORBIX_SITE_INI}"
                         "${CPACK_VORBIX_RELEASE_SERIAL}")
