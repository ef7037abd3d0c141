# Each layer of the tree is one object library whose sources are every .cpp
# below its folder. Object libraries keep every object file in the final link,
# so the class records that static initialisers register are never dropped.
#
# tov_layer(<target> <folder> [DEPS <layers...>] [LIBS <libraries...>])
function(tov_layer target folder)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${target}.cpp)
    file(WRITE ${stub} "// ${target} has no sources yet.\n")
    set(sources ${stub})
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${target} PUBLIC TOV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(L_DEPS)
    target_link_libraries(${target} PUBLIC ${L_DEPS})
  endif()
  if(L_LIBS)
    target_link_libraries(${target} PRIVATE ${L_LIBS})
  endif()
endfunction()

# Every layer, lowest first; an executable that links one links them all so
# that its class registry is complete.
set(TOV_ALL_LAYERS tov_common tov_platform tov_core tov_media tov_localisation tov_frontend tov_game tov_shell)

function(tov_link_engine target)
  target_link_libraries(${target} PRIVATE ${TOV_ALL_LAYERS})
endfunction()
