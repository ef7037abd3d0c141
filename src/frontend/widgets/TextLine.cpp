#include "frontend/widgets/TextLine.h"

#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/TextSegment.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t MARKER_CODE_LENGTH = 8;

} // namespace

TextLine::TextLine(const std::string& text, FontQuad* font, UColor startColor) : endColor(startColor) {
    UColor current = startColor;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t marker = text.find(static_cast<char>(FONT_COLOR_MARKER), pos);
        if (marker == std::string::npos && pos >= text.size())
            break;
        const std::size_t runEnd = marker == std::string::npos ? text.size() : marker;
        if (runEnd > pos) {
            auto* segment = new TextSegment(text.substr(pos, runEnd - pos), font, current);
            addChild(segment);
            width += segment->width;
        }
        if (marker == std::string::npos)
            break;
        // The code is cut short when the line ends within it.
        const std::string code = text.substr(marker + 1, MARKER_CODE_LENGTH);
        pos = std::min(text.size(), marker + 1 + MARKER_CODE_LENGTH);
        if (readMarkerCode(code, current) == MarkerCode::Malformed)
            QEL_ERROR(format("Couldn't extract markup from line '%s'", text.c_str()), "TextLine::TextLine");
    }
    endColor = current;
}

TextLine::~TextLine() = default;

TextLine::MarkerCode TextLine::readMarkerCode(const std::string& code, UColor& color) {
    // sscanf answers EOF when the input ends before any digit ("", "{",
    // "{" and blanks), 0 when something else stands where the brace or the
    // first digit belongs. At most eight digits are read, so the value
    // always fits.
    unsigned value = 0;
    const int read = std::sscanf(code.c_str(), "{%8x}", &value);
    if (read == EOF)
        return MarkerCode::NoValue;
    if (read != 1)
        return MarkerCode::Malformed;
    color = value == TEXT_DEFAULT_COLOR ? UColor(TEXT_DEFAULT_COLOR) : UColor(value | 0xFF000000u);
    return MarkerCode::Colour;
}
