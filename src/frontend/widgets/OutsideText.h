#pragma once
// Text that came from outside the program (a server's reply, an error text
// that quotes one) on its way to the text layout. The layout reads control
// bytes as markup (a malformed colour marker is fatal) and '|' as a line
// break, so every byte below 0x20 and every '|' becomes a space; and a reply
// may hold any number of lines, so a screen shows at most its last
// MAX_LINES. Pure functions; any thread.
#include <cstddef>
#include <string>
#include <vector>

class OutsideText {
public:
    static constexpr std::size_t MAX_LINES = 10;

    // The text with each control byte (below 0x20) and each '|' replaced by
    // a space; every other byte stays.
    static std::string clean(std::string text);
    // The last MAX_LINES lines (all of them when fewer), each cleaned.
    static std::vector<std::string> lastLines(const std::vector<std::string>& lines);
};
