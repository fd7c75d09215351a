# Installation under a prefix, and the Debian package (cpack -G DEB).
#
#   <prefix>/bin/zumbrix                        the launcher (prepares the player's game folder)
#   <prefix>/libexec/zumbrix/zmx                the game
#   <prefix>/share/zumbrix/resource.dat         the resource archive
#   <prefix>/share/applications, metainfo, icons/hicolor   desktop integration
include(GNUInstallDirs)

# Installing (and cpack) expects a built tree; it does not build every target
# (the tests among them) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(ZMX_APP_ID io.github.zumbrix.Zumbrix)
set(ZMX_HOMEPAGE_URL "https://github.com/zumbrix/zumbrix" CACHE STRING "The project's home page (AppStream, package)")
set(ZMX_SCREENSHOT_URL "https://raw.githubusercontent.com/zumbrix/zumbrix/main/docs/screenshots"
    CACHE STRING "Where docs/screenshots is published (AppStream screenshots)")
set(ZMX_PACKAGE_CONTACT "The Zumbrix developers <zumbrix@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package")

set(ZMX_GAME_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zumbrix)
set(ZMX_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/zumbrix)
foreach(dir ZMX_GAME_INSTALL_DIR ZMX_DATA_INSTALL_DIR CMAKE_INSTALL_BINDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix (the launcher finds the game from its own place)")
  endif()
endforeach()
# The launcher finds the game and the archive relative to its own folder,
# so an installed tree can be moved or unpacked anywhere.
file(RELATIVE_PATH ZMX_BIN_TO_GAME /p/${CMAKE_INSTALL_BINDIR} /p/${ZMX_GAME_INSTALL_DIR}/zmx)
file(RELATIVE_PATH ZMX_BIN_TO_SHARE /p/${CMAKE_INSTALL_BINDIR} /p/${ZMX_DATA_INSTALL_DIR})
set(ZMX_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
configure_file(dist/linux/zumbrix.in ${ZMX_DIST_DIR}/zumbrix @ONLY)
configure_file(dist/linux/${ZMX_APP_ID}.metainfo.xml.in ${ZMX_DIST_DIR}/${ZMX_APP_ID}.metainfo.xml @ONLY)
set(ZMX_DESKTOP_FILE ${CMAKE_SOURCE_DIR}/dist/linux/${ZMX_APP_ID}.desktop)

install(TARGETS zmx RUNTIME DESTINATION ${ZMX_GAME_INSTALL_DIR})
install(PROGRAMS ${ZMX_DIST_DIR}/zumbrix DESTINATION ${CMAKE_INSTALL_BINDIR})
# The lobby server and a systemd unit for it (not enabled by the package).
install(TARGETS zmxlobby RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(ZMX_LOBBY_EXEC /usr/${CMAKE_INSTALL_BINDIR}/zmxlobby CACHE STRING "Where the systemd unit finds zmxlobby (the package's place)")
configure_file(dist/linux/zmxlobby.service.in ${ZMX_DIST_DIR}/zmxlobby.service @ONLY)
install(FILES ${ZMX_DIST_DIR}/zmxlobby.service DESTINATION lib/systemd/system)
install(FILES ${ZMX_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZMX_DIST_DIR}/${ZMX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(TARGET zmxgen)
  install(FILES ${ZMX_GAME_DIR}/resource.dat DESTINATION ${ZMX_DATA_INSTALL_DIR})
  # The icon in the usual sizes, drawn by the asset generator.
  set(ZMX_ICON_DIR ${ZMX_DIST_DIR}/icons)
  add_custom_command(
    OUTPUT ${ZMX_ICON_DIR}/hicolor/256x256/apps/${ZMX_APP_ID}.png
    COMMAND zmxgen icons ${ZMX_ICON_DIR} ${ZMX_APP_ID}
    DEPENDS zmxgen
    COMMENT "Drawing the program's icons"
    VERBATIM)
  add_custom_target(desktop_icons ALL DEPENDS ${ZMX_ICON_DIR}/hicolor/256x256/apps/${ZMX_APP_ID}.png)
  install(DIRECTORY ${ZMX_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zumbrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zumbrix developers")
set(CPACK_PACKAGE_CONTACT "${ZMX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maze arcade game with bombs for one to four players")
set(CPACK_PACKAGE_DESCRIPTION
    "Walk a maze, lay bombs whose flames run along rows and columns, break the blocks that hide extras and the stage exit, and clear each stage of its enemies. A story game of 64 stages in 8 worlds and a battle game for two to four players.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ZMX_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # libsdl2, zlib, libstdc++ from dpkg-shlibdeps
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
