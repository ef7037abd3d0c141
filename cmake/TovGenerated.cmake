# The files the build's own tools make (the language table by langc, the web
# pages' images by assetgen, the help pages and readme.htm by helpc) are the
# same bytes whatever the compiler and its flags. A tree built only for its
# tests (the sanitised and fuzz trees of scripts/run-tests.sh) names a main
# build tree in TOV_GENERATED_FROM and copies them from there instead of
# building those tools and running them; its own sources, the generated ones
# too, are still compiled with its own flags. A test that runs one of the
# tools still builds it in its own tree.
set(TOV_GENERATED_FROM "" CACHE PATH
  "A built tree whose generated files this one copies instead of building the tools that make them")
if(TOV_GENERATED_FROM)
  get_filename_component(TOV_GENERATED_FROM "${TOV_GENERATED_FROM}" ABSOLUTE)
  if(TOV_GENERATED_FROM STREQUAL CMAKE_BINARY_DIR)
    message(FATAL_ERROR "TOV_GENERATED_FROM names this very tree: it can only take its files from another")
  endif()
  if(NOT EXISTS ${TOV_GENERATED_FROM}/CMakeCache.txt)
    message(FATAL_ERROR "TOV_GENERATED_FROM: ${TOV_GENERATED_FROM} is no build tree (build the main tree first)")
  endif()
endif()

# tov_copy_generated(<output>... COMMENT <text>): one build step that copies
# each output, a file below this tree, from the same place below
# TOV_GENERATED_FROM, again whenever that tree makes it anew.
function(tov_copy_generated)
  cmake_parse_arguments(G "" "COMMENT" "" ${ARGN})
  set(commands "")
  set(sources "")
  foreach(output ${G_UNPARSED_ARGUMENTS})
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${output})
    list(APPEND sources ${TOV_GENERATED_FROM}/${relative})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${TOV_GENERATED_FROM}/${relative} ${output})
  endforeach()
  add_custom_command(OUTPUT ${G_UNPARSED_ARGUMENTS}
    ${commands}
    DEPENDS ${sources}
    COMMENT "${G_COMMENT} (from ${TOV_GENERATED_FROM})"
    VERBATIM)
endfunction()
