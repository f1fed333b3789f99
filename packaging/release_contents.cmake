# Runs inside CPack before the archive or the Debian package is packed: lays the
# community's site.ini and release serial into the app folder (release_checks.cmake has
# refused a package that could never take an update or would take any older release).
set(tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(app ${tree}/${CPACK_VORBIX_APP_DIR})

file(COPY_FILE ${CPACK_VORBIX_SITE_INI} ${app}/site.ini)
file(WRITE ${app}/release.dat "[Setting]\r\nserial=${CPACK_VORBIX_RELEASE_SERIAL}\r\n")
