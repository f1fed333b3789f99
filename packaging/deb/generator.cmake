# Included by cpack once per generator: the Debian package is its own install component
# below /usr, and only the release's site.ini and serial are added to it.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VORBIX_BUILD_DIR};Vorbix;deb;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX ${CPACK_VORBIX_DEB_PREFIX})
    string(REGEX REPLACE "^/" "" deb_prefix "${CPACK_VORBIX_DEB_PREFIX}")
    set(CPACK_VORBIX_APP_DIR ${deb_prefix}/${CPACK_VORBIX_DEB_APP_DIR})
    set(CPACK_VORBIX_MADE package)
    set(CPACK_PRE_BUILD_SCRIPTS ${CPACK_VORBIX_RELEASE_CONTENTS})
endif()
