/*
 * Converts between UTF-8, code points and the font bytes in both directions. fromUtf8 decodes one
 * sequence at a time with decodeUtf8 and maps each result through fromCodePoint; toUtf8 goes back
 * byte by byte through toCodePoint and appendUtf8. Both directions read the same table, so a row
 * added there serves both.
 */
#include "common/CodePage1252.h"

#include <algorithm>
#include <iterator>

namespace {

// The code page's characters above 0x7F that lie outside Latin-1, one row each.
struct UpperCharacter {
    unsigned codePoint;
    int byte;
};
constexpr UpperCharacter UPPER[] = {
    {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F}, {0x017D, 0x8E},
    {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84},
    {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B},
    {0x203A, 0x9B}, {0x20AC, 0x80}, {0x2122, 0x99},
};
// fromCodePoint searches by halves, which needs ascending code points; a row put in the wrong
// place stops the build.
static_assert(std::is_sorted(std::begin(UPPER), std::end(UPPER),
                             [](const UpperCharacter& a, const UpperCharacter& b) { return a.codePoint < b.codePoint; }));

} // namespace

int CodePage1252::fromCodePoint(unsigned cp) {
    if (isIconCode(cp) || (cp >= 0x20 && cp <= 0x7E))
        return static_cast<int>(cp);
    // Latin-1 characters have the same number in the code page. 0x7F to 0xA0 and 0xAD pass both
    // tests by, find no row in the table and give -1.
    if (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD)
        return static_cast<int>(cp);
    // The search gives the first row not below cp, so equality is still to be checked: 0x20AC
    // finds its own row and gives 0x80, while 0x20AD lands on the row of 0x2122 and gives -1.
    const auto* it = std::lower_bound(std::begin(UPPER), std::end(UPPER), cp,
                                      [](const UpperCharacter& row, unsigned value) { return row.codePoint < value; });
    return it != std::end(UPPER) && it->codePoint == cp ? it->byte : -1;
}

// i must be below s.size(), since the first byte is read without a check.
bool CodePage1252::decodeUtf8(std::string_view s, std::size_t& i, unsigned& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    unsigned min;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        // min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        cp = c & 0x1F, extra = 1, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F, extra = 2, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07, extra = 3, min = 0x10000;
    } else {
        return false;
    }
    // Each following byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC. On failure i
    // stays put, but cp may already hold the lead byte's bits.
    unsigned value = cp;
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size())
            return false;
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (d & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    cp = value;
    i += extra + 1;
    return true;
}

bool CodePage1252::fromUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    std::size_t at = 0;
    while (at < utf8.size()) {
        unsigned cp = 0;
        // Icon codes are refused here although fromCodePoint accepts them.
        if (!decodeUtf8(utf8, at, cp) || cp < 0x20)
            return false;
        const int byte = fromCodePoint(cp);
        if (byte < 0)
            return false;
        out += static_cast<char>(byte);
    }
    return true;
}

unsigned CodePage1252::toCodePoint(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    for (const UpperCharacter& row : UPPER)
        if (row.byte == byte)
            return row.codePoint;
    return 0xFFFD;
}

// 0xE9, for example, becomes C3 A9.
void CodePage1252::appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CodePage1252::toUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes)
        appendUtf8(out, toCodePoint(static_cast<unsigned char>(c)));
    return out;
}
