# The built-in texts are data: translators edit assets/lang/<code>.txt and the
# build turns them into a C++ table (generated/localisation/LanguageTexts.cpp
# in the build tree) with tools/langc, which also checks them and fails the
# build on a fault. The row order is the language index order.
set(TOV_LANGUAGE_FILES
  ${CMAKE_SOURCE_DIR}/assets/lang/en.txt
  ${CMAKE_SOURCE_DIR}/assets/lang/fr.txt
  ${CMAKE_SOURCE_DIR}/assets/lang/de.txt
  ${CMAKE_SOURCE_DIR}/assets/lang/it.txt
  ${CMAKE_SOURCE_DIR}/assets/lang/es.txt)
set(TOV_LANGUAGE_TABLE ${CMAKE_BINARY_DIR}/generated/localisation/LanguageTexts.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/localisation)

if(TOV_GENERATED_FROM)
  tov_copy_generated(${TOV_LANGUAGE_TABLE} COMMENT "Taking the converted language files")
else()
  add_custom_command(OUTPUT ${TOV_LANGUAGE_TABLE}
    COMMAND langc ${TOV_LANGUAGE_TABLE} ${TOV_LANGUAGE_FILES}
    DEPENDS langc ${TOV_LANGUAGE_FILES} ${CMAKE_SOURCE_DIR}/src/localisation/StringIdList.h
    COMMENT "Checking and converting the language files"
    VERBATIM)
endif()
# The table alone is a library of its own: the score server reads the
# game's texts (its thousands separators, later its country and system
# names) from it without linking the engine.
add_library(tov_texts STATIC ${TOV_LANGUAGE_TABLE})
target_include_directories(tov_texts PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tov_localisation PUBLIC tov_texts)
