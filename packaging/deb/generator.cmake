# Included by cpack as each generator starts: the Debian package is its own install
# component below /usr, and only the release's site.ini and serial are added to it; its
# version is <project(VERSION)>+s<serial>.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VORBIX_BUILD_DIR};Vorbix;deb;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX ${CPACK_VORBIX_DEB_PREFIX})
    string(REGEX REPLACE "^/" "" deb_prefix "${CPACK_VORBIX_DEB_PREFIX}")
    set(CPACK_VORBIX_APP_DIR ${deb_prefix}/${CPACK_VORBIX_DEB_APP_DIR})
    set(CPACK_VORBIX_MADE package)
    set(CPACK_PRE_BUILD_SCRIPTS ${CPACK_VORBIX_RELEASE_CONTENTS})
    # apt orders packages by their version: the serial in it makes a package of a higher
    # serial an upgrade, also one of the same project(VERSION).
    set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}+s${CPACK_VORBIX_RELEASE_SERIAL}")
endif()
# Every generator: a package that could never take an update, or any older release, is
# refused before anything is packed.
include(${CMAKE_CURRENT_LIST_DIR}/../release_checks.cmake)
vorbix_check_release_files(${CPACK_VORBIX_MADE} "${CPACK_VORBIX_SITE_INI}"
                           "${CPACK_VORBIX_RELEASE_SERIAL}")
