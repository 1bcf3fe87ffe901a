# The installed layout: <prefix>/games holds the game, <prefix>/bin the service and its admin
# command, <prefix>/share/dezhban what the game reads (found relative to the executable, see
# src/app/game_data.h); desktop entry, icons, metadata, manuals and documents go where desktops
# and Debian look for them.
include(GNUInstallDirs)

set(GAME_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/dezhban)
set(GAME_APP_ID ir.dezhban.dezhban)
set(GAME_PACKAGE_MAINTAINER "Dezhban developers <packages@dezhban.ir>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

# Debian keeps games in <prefix>/games, which its default PATH holds; "bin" suits other systems.
set(GAME_INSTALL_GAMEDIR games CACHE STRING "Folder under the prefix for the game's executable")
install(TARGETS dezhban RUNTIME DESTINATION ${GAME_INSTALL_GAMEDIR} COMPONENT game)
install(TARGETS dezhban-server dezhban-admin dezhban-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT server)

# The generators under assets/source/, the sources of the built scenes under content/source/ and
# the notes are for the authors, not the game.
install(DIRECTORY assets/ DESTINATION ${GAME_DATA_DESTINATION}/assets COMPONENT game
        PATTERN source EXCLUDE PATTERN "*.md" EXCLUDE)
install(DIRECTORY content/ DESTINATION ${GAME_DATA_DESTINATION}/content COMPONENT game
        PATTERN source EXCLUDE PATTERN "*.md" EXCLUDE)

# The interface font, fetched into .deps/ by tools/install-deps.sh, with its licence.
set(GAME_FONT_DIR ${PROJECT_SOURCE_DIR}/.deps/npm/node_modules/vazirmatn)
if(EXISTS ${GAME_FONT_DIR}/fonts/ttf/Vazirmatn-Regular.ttf)
    install(FILES
            ${GAME_FONT_DIR}/fonts/ttf/Vazirmatn-Regular.ttf
            ${GAME_FONT_DIR}/fonts/ttf/Vazirmatn-Bold.ttf
            ${GAME_FONT_DIR}/misc/UI-Farsi-Digits/fonts/ttf/Vazirmatn-UI-FD-Regular.ttf
            ${GAME_FONT_DIR}/misc/UI-Farsi-Digits/fonts/ttf/Vazirmatn-UI-FD-Bold.ttf
            ${GAME_FONT_DIR}/OFL.txt
            DESTINATION ${GAME_DATA_DESTINATION}/fonts/vazirmatn COMPONENT game)
else()
    message(WARNING "Vazirmatn is not in .deps/ (run tools/install-deps.sh): the installed game "
                    "will draw its text with DejaVu Sans")
endif()

install(FILES packaging/${GAME_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(packaging/${GAME_APP_ID}.metainfo.xml.in ${GAME_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${GAME_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES packaging/icons/${size}x${size}/dezhban.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES assets/cards/thumb_castle.svg RENAME dezhban.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)

# Manuals and the documents Debian asks of every package, compressed as Debian does.
configure_file(packaging/changelog.in changelog @ONLY)
set(GAME_COMPRESSED_DOCS)
foreach(page man/dezhban.6 man/dezhban-server.1 man/dezhban-admin.1 man/dezhban-replay.1 changelog
        README.md)
    get_filename_component(name ${page} NAME)
    if(page STREQUAL "changelog")
        set(input ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    elseif(page STREQUAL "README.md")
        set(input ${PROJECT_SOURCE_DIR}/server/README.md)
    else()
        set(input ${PROJECT_SOURCE_DIR}/packaging/${page})
    endif()
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
        COMMAND sh -c "gzip -9 -n -c '${input}' > '${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz'"
        DEPENDS ${input} VERBATIM)
    list(APPEND GAME_COMPRESSED_DOCS ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
endforeach()
add_custom_target(game_docs ALL DEPENDS ${GAME_COMPRESSED_DOCS})
set(docs ${CMAKE_CURRENT_BINARY_DIR}/packaging)
install(FILES ${docs}/dezhban.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${docs}/dezhban-server.1.gz ${docs}/dezhban-admin.1.gz ${docs}/dezhban-replay.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
foreach(component game server)
    if(component STREQUAL "game")
        set(package dezhban)
    else()
        set(package dezhban-server)
    endif()
    install(FILES packaging/copyright ${docs}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${docs}/README.md.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dezhban-server
        COMPONENT server)

# The service as a system service: its unit and account where systemd looks for them (under the
# prefix, /usr in the package), and its settings file, which the package marks as a conffile.
# Its maintainer scripts are in cmake/package.cmake.
# The template for several instances on one PostgreSQL database, one per port, is the same unit
# with the port from its instance name: made from it, so the two sandboxes never drift apart.
set(unit_source ${PROJECT_SOURCE_DIR}/packaging/server/dezhban-server.service)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${unit_source})
file(READ ${unit_source} unit)
string(REGEX REPLACE "^(#[^\n]*\n)+" "# One instance per port on the PostgreSQL database set in /etc/dezhban/server.conf, made from
# dezhban-server.service: systemctl enable --now dezhban-server@8471 dezhban-server@8472
" unit "${unit}")
string(REPLACE "Description=Dezhban game backend service"
       "Description=Dezhban game backend service on port %i" unit "${unit}")
string(REPLACE "--config /etc/dezhban/server.conf" "--config /etc/dezhban/server.conf --port %i"
       unit "${unit}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/packaging/dezhban-server@.service "${unit}")
install(FILES ${unit_source} ${CMAKE_CURRENT_BINARY_DIR}/packaging/dezhban-server@.service
        DESTINATION lib/systemd/system COMPONENT server)
install(FILES packaging/server/dezhban-server.sysusers RENAME dezhban-server.conf
        DESTINATION lib/sysusers.d COMPONENT server)
# The settings file goes to /etc when the prefix is /usr (the package), else to <prefix>/etc, as
# GNUInstallDirs has it; decided at install time, since `cmake --install --prefix` picks the prefix.
install(CODE "
    set(dezhban_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(dezhban_etc /etc)
    endif()
    file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/server/server.conf\"
         DESTINATION \"\${dezhban_etc}/dezhban\")" COMPONENT server)
