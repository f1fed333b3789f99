# Runs inside CPack before the archive is packed: the community's site.ini and release
# serial (release_contents.cmake), then leaves out the desktop entry (its install.sh writes
# one for the player's own folders) and puts the installer on top of the tree.
include(${CMAKE_CURRENT_LIST_DIR}/release_contents.cmake)
file(REMOVE ${tree}/${CPACK_VORBIX_DESKTOP_ENTRY})
file(COPY ${CPACK_VORBIX_ARCHIVE_EXTRAS} DESTINATION ${tree})
