# Install rules: `cmake --install build --prefix PREFIX` (with DESTDIR
# honoured) installs the game the way the distribution ships games:
#
#   PREFIX/lib/games/tovmira/     tovmira, tovmira-autoplay, and links to the
#                                 files they read beside themselves
#   PREFIX/share/games/tovmira/   those files: Tovmira.dat, Tovmira.cfg.static,
#                                 Tovmira-icon.bmp, readme.htm
#   PREFIX/games/                 tovmira and tovmira-autoplay, links to the
#                                 programs
#   PREFIX/share/applications, share/metainfo, share/icons/hicolor,
#   share/man/man6                the desktop entry, the AppStream data, the
#                                 icons and the manual pages
#   PREFIX/share/doc/tovmira/     README.md: the player's part of the README
#
# and the score server, when the build has it:
#
#   PREFIX/games/tovmira-server   the program itself: it reads nothing beside
#                                 itself
#   PREFIX/lib/systemd/system/tovmira-server.service
#                                 its systemd unit, which starts the program
#                                 with the settings file below
#   SYSCONFDIR/tovmira-server.conf
#                                 those settings: /etc for the prefix /usr,
#                                 else PREFIX/etc (as GNUInstallDirs does)
#   PREFIX/share/man/man6/tovmira-server.6
#
# The unit names the program and the settings by their absolute paths, so
# it is written when the prefix is known, at installation time (the prefix
# of `cmake --install --prefix` is not the one the build was configured with).
#
# The programs find their own folder through /proc/self/exe, which names the
# file and not the link it was started through, so the links on the path
# work; the files beside them are links into share, where the architecture-
# independent data lies. Every link is relative, so the tree works under any
# prefix and DESTDIR. Nothing installed is written to at run time.
#
# Each installation records what it made in the build tree
# (build/installs/<key>.txt, one per DESTDIR and prefix): the files and
# links, and the folders that did not exist before it. cmake/TovUninstall.cmake
# removes exactly those.
if(NOT TOV_BUILD_DATA)
  return()
endif()

set(TOV_RELEASE_DATE 2026-12-25)
set(TOV_INSTALL_PROGRAM_DIR lib/games/tovmira)
set(TOV_INSTALL_DATA_DIR share/games/tovmira)
set(TOV_APPSTREAM_ID com.drovane.tovmira)
set(TOV_DATA_FILES Tovmira.dat Tovmira.cfg.static Tovmira-icon.bmp readme.htm)
set(TOV_INSTALLED_PROGRAMS tovmira tovmira-autoplay)

# The manual pages and the AppStream data carry the version and its date.
set(dist_out ${CMAKE_BINARY_DIR}/dist)
configure_file(${CMAKE_SOURCE_DIR}/dist/${TOV_APPSTREAM_ID}.metainfo.xml.in
  ${dist_out}/${TOV_APPSTREAM_ID}.metainfo.xml @ONLY)
set(TOV_MANUAL_PAGES tovmira tovmira-autoplay)
if(TARGET tovmira-server)
  list(APPEND TOV_MANUAL_PAGES tovmira-server)
endif()
foreach(page ${TOV_MANUAL_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/dist/${page}.6.in ${dist_out}/${page}.6 @ONLY)
endforeach()

# The player's part of the README: the text between each "<!-- player's
# part" marker and the "<!-- end of the player's part -->" after it, under a
# title. Written again only when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
set(player_readme "# Tovmira ${PROJECT_VERSION}\n\nHow to play, the files and the score server; `man tovmira` tells the rest.\n")
while(TRUE)
  string(FIND "${readme}" "<!-- player's part" from)
  if(from EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${readme}" ${from} -1 readme)
  string(FIND "${readme}" "-->" opening_end)
  math(EXPR opening_end "${opening_end} + 4")
  string(SUBSTRING "${readme}" ${opening_end} -1 readme)
  string(FIND "${readme}" "<!-- end of the player's part -->" to)
  if(to EQUAL -1)
    message(FATAL_ERROR "README.md: a player's part without its end marker")
  endif()
  string(SUBSTRING "${readme}" 0 ${to} part)
  string(APPEND player_readme "\n${part}")
  string(SUBSTRING "${readme}" ${to} -1 readme)
  string(LENGTH "<!-- end of the player's part -->" end_length)
  string(SUBSTRING "${readme}" ${end_length} -1 readme)
endwhile()
set(written "")
if(EXISTS ${dist_out}/README.md)
  file(READ ${dist_out}/README.md written)
endif()
if(NOT written STREQUAL player_readme)
  file(WRITE ${dist_out}/README.md "${player_readme}")
endif()

# The links, made in the build tree and installed as links.
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links}/games ${links}/program)
foreach(program ${TOV_INSTALLED_PROGRAMS})
  file(CREATE_LINK ../${TOV_INSTALL_PROGRAM_DIR}/${program} ${links}/games/${program} SYMBOLIC)
endforeach()
foreach(data ${TOV_DATA_FILES})
  file(CREATE_LINK ../../../${TOV_INSTALL_DATA_DIR}/${data} ${links}/program/${data} SYMBOLIC)
endforeach()

# Every folder the rules install into, for the record of what was made.
set(destinations ${TOV_INSTALL_PROGRAM_DIR} ${TOV_INSTALL_DATA_DIR} games share/applications share/metainfo
  share/man/man6 share/doc/tovmira share/icons/hicolor/scalable/apps)
foreach(size ${TOV_ICON_SIZES})
  list(APPEND destinations share/icons/hicolor/${size}x${size}/apps)
endforeach()
if(TARGET tovmira-server)
  # The settings' folder is worked out at installation time, as the unit is.
  list(APPEND destinations lib/systemd/system TOV_SYSCONFDIR)
endif()

# First: the folders that are missing before anything is installed.
install(CODE "set(TOV_RECORD_FOLDER \"${CMAKE_BINARY_DIR}/installs\")
if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
  set(TOV_SYSCONFDIR /etc)
else()
  set(TOV_SYSCONFDIR \"\${CMAKE_INSTALL_PREFIX}/etc\")
endif()
set(TOV_DESTINATIONS \"${destinations}\")
list(TRANSFORM TOV_DESTINATIONS REPLACE \"^TOV_SYSCONFDIR\$\" \"\${TOV_SYSCONFDIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/TovInstallBegin.cmake)

install(TARGETS ${TOV_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${TOV_INSTALL_PROGRAM_DIR})
foreach(data ${TOV_DATA_FILES})
  install(FILES ${TOV_BIN_DIR}/${data} DESTINATION ${TOV_INSTALL_DATA_DIR})
  install(FILES ${links}/program/${data} DESTINATION ${TOV_INSTALL_PROGRAM_DIR})
endforeach()
foreach(program ${TOV_INSTALLED_PROGRAMS})
  install(FILES ${links}/games/${program} DESTINATION games)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TOV_ICON_NAME}.desktop DESTINATION share/applications)
install(FILES ${dist_out}/${TOV_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
list(TRANSFORM TOV_MANUAL_PAGES REPLACE "(.+)" "${dist_out}/\\1.6" OUTPUT_VARIABLE pages)
install(FILES ${pages} DESTINATION share/man/man6)
install(FILES ${dist_out}/README.md DESTINATION share/doc/tovmira)
foreach(size ${TOV_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${TOV_ICON_NAME}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/apps/${TOV_ICON_NAME}.svg
  DESTINATION share/icons/hicolor/scalable/apps)

if(TARGET tovmira-server)
  install(TARGETS tovmira-server RUNTIME DESTINATION games)
  # TOV_SYSCONFDIR was set by the first step above.
  # The unit is written with this installation's paths in a folder of its
  # own, so that installations from one build tree at once (the install
  # tests) never write each other's copy.
  install(CODE "set(TOV_SERVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/games/tovmira-server\")
set(TOV_SERVER_CONFIG \"\${TOV_SYSCONFDIR}/tovmira-server.conf\")
string(RANDOM LENGTH 16 unit_folder)
set(unit_folder \"${dist_out}/install/\${unit_folder}\")
configure_file(\"${CMAKE_SOURCE_DIR}/dist/tovmira-server.service.in\"
  \"\${unit_folder}/tovmira-server.service\" @ONLY)
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
  FILES \"\${unit_folder}/tovmira-server.service\")
file(REMOVE_RECURSE \"\${unit_folder}\")
file(INSTALL DESTINATION \"\${TOV_SYSCONFDIR}\" TYPE FILE
  FILES \"${CMAKE_SOURCE_DIR}/dist/tovmira-server.conf\")")
endif()

# Last: the record of what this installation made.
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/TovInstallEnd.cmake)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DTOV_RECORD_FOLDER=${CMAKE_BINARY_DIR}/installs
    -DTOV_PREFIX=${CMAKE_INSTALL_PREFIX} -P ${CMAKE_SOURCE_DIR}/cmake/TovUninstall.cmake
  COMMENT "Removing what was installed at DESTDIR and ${CMAKE_INSTALL_PREFIX}"
  VERBATIM)
