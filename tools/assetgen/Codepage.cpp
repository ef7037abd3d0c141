/*
 * Converts text between Unicode and cp1252 bytes. Only bytes 0x80 to 0x9F need the table; the
 * others equal their code points. The UTF-8 decoder builds one code point at a time, asks the
 * reverse lookup for its byte and throws at the first one it cannot convert.
 */
#include "Codepage.h"

#include <cstdio>
#include <stdexcept>

namespace assetgen {

namespace {

// Indexed by byte - 0x80; 0 marks a byte with no character.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint32_t cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) return HIGH_CONTROLS[byte - 0x80];
    return byte;
}

int unicodeToCp1252(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100)) return int(codePoint);
    // U+20AC sits at index 0 and gives 0x80; U+0081 is not in the table and gives -1.
    for (int i = 0; i < 32; ++i)
        if (HIGH_CONTROLS[i] != 0 && HIGH_CONTROLS[i] == codePoint) return 0x80 + i;
    return -1;
}

std::string codePointName(uint32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(codePoint));
    return name;
}

std::string utf8ToCp1252(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        uint32_t cp;
        int extra;
        if (b < 0x80) { cp = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
        else throw std::runtime_error("malformed UTF-8 in: " + text);
        // i + extra is the sequence's last byte, so it must lie inside the text before the loop
        // reads it.
        if (extra && i + extra >= text.size()) throw std::runtime_error("truncated UTF-8 in: " + text);
        for (int k = 1; k <= extra; ++k) {
            uint8_t c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8 in: " + text);
            // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        i += size_t(extra) + 1;
        int byte = unicodeToCp1252(cp);
        if (byte < 0) throw std::runtime_error("character " + codePointName(cp) + " has no cp1252 byte, in: " + text);
        result += char(byte);
    }
    return result;
}

}  // namespace assetgen
