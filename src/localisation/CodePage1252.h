#pragma once
// The game's texts are code page 1252, the bytes its fonts draw; web pages
// and other UTF-8 readers get them through this conversion.
#include <cstdint>
#include <string>
#include <string_view>

// The code point of a code page 1252 byte; the five bytes the code page
// leaves undefined become U+FFFD.
constexpr char32_t codePointOf1252(unsigned char byte) {
    constexpr char32_t UPPER[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    return byte >= 0x80 && byte < 0xA0 ? UPPER[byte - 0x80] : char32_t(byte);
}

// Appends the UTF-8 form of a code point (below U+10000, as every code page
// 1252 character is).
inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The UTF-8 form of a code page 1252 text. Control codes are kept as they
// are: callers that show a text decide what an icon code becomes.
inline std::string utf8FromCodePage1252(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text)
        appendUtf8(out, codePointOf1252(static_cast<unsigned char>(c)));
    return out;
}
