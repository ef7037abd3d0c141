#pragma once
// The byte encoding of every text the game draws: code page 1252, limited
// to the characters its bitmap fonts carry. Texts are written in UTF-8
// (the language files, the score server's reply catalogue) and turned into
// these bytes by the build's text converter and by the server, both
// through the rules here. Pure; any thread.
#include <cstddef>
#include <string>
#include <string_view>

class CodePage1252 {
public:
    // The code page byte of a code point, or -1 when the code page or the
    // fonts lack it. The fonts carry printable ASCII, the icon codes
    // (isIconCode) and every printable character of the code page's upper
    // half (accented letters they lack are composed from a base glyph and
    // an accent). Not carried: the other control codes, 0x7F (the dotless i
    // of the font textures), the no-break space and the soft hyphen (the
    // space and hyphen look the same and measure right).
    static int fromCodePoint(unsigned cp);
    // Control codes the fonts draw as icons (arrow keys, quit, back, next).
    static bool isIconCode(unsigned c) { return (c >= 2 && c <= 6) || c == 9 || c == 10; }
    // Decodes the UTF-8 sequence at text[at] into cp and moves at past it;
    // false (at unchanged) on a malformed, overlong or surrogate sequence.
    static bool decodeUtf8(std::string_view text, std::size_t& at, unsigned& cp);
    // The whole UTF-8 text in code page bytes; false, and out incomplete,
    // when it is malformed or holds a control code or a character the fonts
    // do not carry.
    static bool fromUtf8(std::string_view utf8, std::string& out);

    // The code point of a code page byte; the five bytes the code page
    // leaves undefined give U+FFFD.
    static unsigned toCodePoint(unsigned char byte);
    // Appends the UTF-8 form of a code point.
    static void appendUtf8(std::string& out, unsigned cp);
    // The UTF-8 form of code page bytes, for pages and other UTF-8 readers.
    // Control codes are kept: a caller that shows a text decides what an
    // icon code becomes.
    static std::string toUtf8(std::string_view bytes);
};
