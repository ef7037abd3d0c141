# The web side of the game, made at build time from assets/: the images of
# the pages (drawn by assetgen from the game's art and the README's
# screenshot), the help in five languages (tools/helpc, from assets/help),
# written as the game's readme.htm and as the score server's help pages, and
# the files the server serves from memory. A tree with TOV_GENERATED_FROM
# copies the images and the help from that tree (cmake/TovGenerated.cmake).
set(TOV_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(TOV_WEB_GENERATED ${CMAKE_BINARY_DIR}/generated/web)
file(MAKE_DIRECTORY ${TOV_WEB_DIR} ${TOV_WEB_GENERATED})
set(TOV_WEB_STYLESHEET ${CMAKE_SOURCE_DIR}/assets/web/site.css)
set(TOV_WEB_IMAGES ${TOV_WEB_DIR}/logo.png ${TOV_WEB_DIR}/screenshot.jpg ${TOV_WEB_DIR}/icon.png)
set(TOV_HELP_FILES
  ${CMAKE_SOURCE_DIR}/assets/help/en.txt
  ${CMAKE_SOURCE_DIR}/assets/help/fr.txt
  ${CMAKE_SOURCE_DIR}/assets/help/de.txt
  ${CMAKE_SOURCE_DIR}/assets/help/it.txt
  ${CMAKE_SOURCE_DIR}/assets/help/es.txt)

set(TOV_HELP_PAGES ${TOV_WEB_GENERATED}/HelpPages.cpp)
if(TOV_GENERATED_FROM)
  tov_copy_generated(${TOV_WEB_IMAGES} COMMENT "Taking the web pages' images")
  tov_copy_generated(${TOV_BIN_DIR}/readme.htm ${TOV_HELP_PAGES} COMMENT "Taking the help pages and readme.htm")
else()
  # In a sanitised tree the tool is built with the sanitisers too, and the
  # text layout libraries it draws the logo with leak and race inside
  # themselves (fontconfig's cache, pango's start-up thread): the drawing is
  # a build step, not a test, so the sanitisers stay silent for it.
  add_custom_command(
    OUTPUT ${TOV_WEB_IMAGES}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 TSAN_OPTIONS=report_bugs=0
      $<TARGET_FILE:assetgen> web ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/docs/screenshot.png ${TOV_WEB_DIR}
    DEPENDS assetgen ${CMAKE_SOURCE_DIR}/assets/art/logo.svg ${CMAKE_SOURCE_DIR}/docs/screenshot.png
    COMMENT "Drawing the web pages' images"
    VERBATIM)

  add_custom_command(
    OUTPUT ${TOV_BIN_DIR}/readme.htm ${TOV_HELP_PAGES}
    COMMAND helpc ${TOV_BIN_DIR}/readme.htm ${TOV_HELP_PAGES} ${TOV_WEB_STYLESHEET} ${TOV_WEB_DIR}
      /static/screenshot.jpg ${TOV_HELP_FILES}
    DEPENDS helpc ${TOV_HELP_FILES} ${TOV_WEB_STYLESHEET} ${TOV_WEB_IMAGES}
    COMMENT "Making the help pages and readme.htm"
    VERBATIM)
endif()
add_custom_target(readme ALL DEPENDS ${TOV_BIN_DIR}/readme.htm)
add_custom_target(web_images DEPENDS ${TOV_WEB_IMAGES})

# The help pages as a library for the server.
add_library(tov_help STATIC ${TOV_HELP_PAGES})
target_include_directories(tov_help PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})

# The files the server serves from memory, by the names of their URLs.
set(TOV_WEB_FILES
  site.css=${TOV_WEB_STYLESHEET}
  logo.png=${TOV_WEB_DIR}/logo.png
  screenshot.jpg=${TOV_WEB_DIR}/screenshot.jpg
  icon.png=${TOV_WEB_DIR}/icon.png
  openapi.json=${CMAKE_SOURCE_DIR}/server/pages/openapi.json)
set(TOV_WEB_EMBEDDED ${TOV_WEB_GENERATED}/EmbeddedFiles.cpp)
set(embedded_paths "")
foreach(entry ${TOV_WEB_FILES})
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  list(APPEND embedded_paths ${path})
endforeach()
string(REPLACE ";" "," files_argument "${TOV_WEB_FILES}")
add_custom_command(
  OUTPUT ${TOV_WEB_EMBEDDED}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${TOV_WEB_EMBEDDED} -DHEADER=server/pages/EmbeddedFiles.h
    "-DFILES=${files_argument}" -P ${CMAKE_SOURCE_DIR}/cmake/TovEmbed.cmake
  DEPENDS ${embedded_paths} ${CMAKE_SOURCE_DIR}/cmake/TovEmbed.cmake
  COMMENT "Building the web files into the server"
  VERBATIM)
add_library(tov_web_files STATIC ${TOV_WEB_EMBEDDED})
target_include_directories(tov_web_files PUBLIC ${CMAKE_SOURCE_DIR})

