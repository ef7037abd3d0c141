# Writes INPUT into OUTPUT as the C++ function FUNCTION returning its bytes
# as a std::string_view: cmake -P. One text, built in where it is needed.
file(READ ${INPUT} text)
string(FIND "${text}" ")tovtext\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the literal's closing delimiter")
endif()
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.new "// Generated from ${name} by EmbedText.cmake; edit that file.\n#include <string_view>\n\nstd::string_view ${FUNCTION}() {\n    static constexpr char text[] = R\"tovtext(${text})tovtext\";\n    return {text, sizeof text - 1};\n}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
