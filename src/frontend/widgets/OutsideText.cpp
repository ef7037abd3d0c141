/*
 * Blanks layout markup byte for byte, and cuts a list to its tail before copying and cleaning it.
 */
#include "frontend/widgets/OutsideText.h"

std::string OutsideText::clean(std::string text) {
    // Without the cast, bytes from 0x80 up would compare as negative where char is signed, and be
    // blanked too.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '|')
            c = ' ';
    return text;
}

std::vector<std::string> OutsideText::lastLines(const std::vector<std::string>& lines) {
    std::size_t first = lines.size() > MAX_LINES ? lines.size() - MAX_LINES : 0;
    std::vector<std::string> shown;
    shown.reserve(lines.size() - first);
    for (std::size_t i = first; i < lines.size(); ++i)
        shown.push_back(clean(lines[i]));
    return shown;
}
