#pragma once
// Text put into HTML as text: &, <, >, " and ' become character references,
// so that neither a tag nor an attribute's end can come from the text. Used
// by the score server's page templates and by the help generator that writes
// the game's readme.htm. Pure; any thread.
#include <string>
#include <string_view>

class HtmlText {
public:
    static std::string escape(std::string_view text);
    // The most bytes one byte of text becomes.
    static constexpr std::size_t MAX_GROWTH = 6;
    // Writes text, escaped, at out, which has room for MAX_GROWTH bytes a
    // byte of text; the end of what it wrote.
    static char* writeEscaped(char* out, std::string_view text);
};
