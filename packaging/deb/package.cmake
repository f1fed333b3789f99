# The Debian package (`cpack -G DEB`): the pristine app folder of the release under
# /usr/lib/vorbix, the starter /usr/bin/vorbix that runs each player's own copy of it in
# ~/.local/share/vorbix (where the updater can write), the desktop entry, the icons, the
# metainfo and the Debian documentation. Its files form the install component "deb", which
# a plain `cmake --install` leaves out. Layout and checks: docs/install.md.
set(deb_prefix /usr)
set(deb_app_dir lib/vorbix)
set(deb_dir ${CMAKE_BINARY_DIR}/deb)
set(deb_source ${CMAKE_CURRENT_LIST_DIR})
set(deb_install COMPONENT deb EXCLUDE_FROM_ALL)

add_executable(vorbix_starter ${deb_source}/starter.cpp)
target_include_directories(vorbix_starter PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(vorbix_starter PRIVATE
                           VORBIX_PACKAGE_FOLDER="${deb_prefix}/${deb_app_dir}")
set_target_properties(vorbix_starter PROPERTIES OUTPUT_NAME vorbix AUTOMOC OFF
                      RUNTIME_OUTPUT_DIRECTORY ${deb_dir})

# The desktop entry names the starter; the changelog and the manual page go compressed, as
# Debian keeps them (gzip -n: no time stamp, so that a rebuild makes the same bytes).
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP deb_year "%Y" UTC)
configure_file(${deb_source}/changelog.in ${deb_dir}/changelog @ONLY)
configure_file(${deb_source}/copyright.in ${deb_dir}/copyright @ONLY)
add_custom_command(OUTPUT ${deb_dir}/${desktop_id}.desktop
                   COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/write-desktop-entry.sh
                           ${desktop_dir}/${desktop_id}.desktop.in ${deb_prefix}/bin/vorbix
                           ${deb_dir}/${desktop_id}.desktop
                   DEPENDS ${desktop_dir}/${desktop_id}.desktop.in vorbix_desktop_files
                   COMMENT "Writing the Debian package's desktop entry")
add_custom_command(OUTPUT ${deb_dir}/changelog.gz ${deb_dir}/vorbix.6.gz
                   COMMAND sh -c "gzip -9nc changelog >changelog.gz"
                   COMMAND sh -c "gzip -9nc ${deb_source}/vorbix.6 >vorbix.6.gz"
                   DEPENDS ${deb_dir}/changelog ${deb_source}/vorbix.6
                   WORKING_DIRECTORY ${deb_dir}
                   COMMENT "Compressing the Debian package's changelog and manual page")
add_custom_target(vorbix_deb_files ALL DEPENDS ${deb_dir}/${desktop_id}.desktop
                  ${deb_dir}/changelog.gz ${deb_dir}/vorbix.6.gz)

vorbix_install_release(${deb_app_dir} ${deb_install})
install(TARGETS vorbix_starter RUNTIME DESTINATION bin ${deb_install})
install(FILES ${deb_dir}/${desktop_id}.desktop DESTINATION share/applications ${deb_install})
install(FILES ${deb_dir}/vorbix.6.gz DESTINATION share/man/man6 ${deb_install})
install(FILES ${deb_dir}/changelog.gz ${deb_dir}/copyright ${deb_source}/README.Debian
        DESTINATION share/doc/vorbix ${deb_install})
install(FILES ${deb_source}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME vorbix ${deb_install})

# What the package says of itself. Its dependencies are those dpkg-shlibdeps finds in the
# programs (the web engine's helper process comes with its library's), and what they load
# at run time: the X platform plugin, the cursor theme and the SQLite driver that reads
# Lutris's game list. It recommends no Wine: Debian's wine alone runs none of the 32-bit
# Windows games, and its 32-bit part needs the i386 architecture that only the player can
# add (README.Debian).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarnhold <vorbix@tarnhold.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE http://www.tarnhold.example/)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "launcher of the Tarnhold community's game servers
Vorbix is the desktop launcher of the Tarnhold gaming community: pick one
of fourteen servers, click Join, and the right game starts already
connected. It shows the community's server status and news, speaks Czech
or English, and keeps itself up to date with signed releases.

Each player runs Vorbix from a folder of their own, ~/.local/share/vorbix,
laid out from this package at their first start and brought up to a newer
package; the updates of the community go there.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libxcursor1, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${deb_source}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# Per generator at cpack time: the DEB takes the "deb" component below /usr.
set(CPACK_VORBIX_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_VORBIX_DEB_PREFIX ${deb_prefix})
set(CPACK_VORBIX_DEB_APP_DIR ${deb_app_dir})
set(CPACK_VORBIX_RELEASE_CONTENTS ${CMAKE_CURRENT_SOURCE_DIR}/release_contents.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${deb_source}/generator.cmake)
