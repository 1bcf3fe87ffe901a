# Debian packages by CPack: "dezhban" (the game) and "dezhban-server" (the backend service and
# its admin command). `cpack -G DEB` in the build folder makes both; see the README.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dezhban)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dezhban developers")
set(CPACK_PACKAGE_CONTACT ${GAME_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME dezhban)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# libcurl is opened when the game first goes online (src/online/curl_library.h), so the scan of
# the linked libraries cannot see it; the scan's finds are added to this.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
set(CPACK_COMPONENT_GAME_DESCRIPTION "lane-defence game with its interface in Persian
The player holds a castle at the left of five lanes, places soldiers on lane
tiles with iron, fires three power-ups, and between battles upgrades the army
in the shop. The whole interface is in Persian, drawn with the Vazirmatn font.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME dezhban-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "backend service of the dezhban game
A silent login by the device's identifier, title-wide offer switches, display
names, the level statistic and its leaderboard, kept in one SQLite file or in
PostgreSQL, and dezhban-admin, which administers that file on the same machine.
The package runs the service as a sandboxed systemd service under its own
account, set up in /etc/dezhban/server.conf, with its data in /var/lib/dezhban.")
# The account, the unit's enabling and restarts, and purge, as debhelper would write them.
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/server/conffiles
    ${PROJECT_SOURCE_DIR}/packaging/server/postinst
    ${PROJECT_SOURCE_DIR}/packaging/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/server/postrm)

include(CPack)
