# Runs inside CPack before the archive is packed: puts the installer on top of the tree.
file(COPY ${CPACK_VORBIX_ARCHIVE_EXTRAS} DESTINATION ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
