#include "frontend/widgets/TextBlock.h"

#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/TextLine.h"
#include "frontend/widgets/TextSegment.h"

#include <algorithm>

namespace {

constexpr std::size_t NONE = std::string::npos;

// Where the line at the front of text ends: the position of the space or
// '|' that breaks it (the break character itself belongs to no line).
std::size_t findBreak(FontQuad* font, const std::string& text, int maxWidth) {
    std::size_t previous = NONE;
    for (;;) {
        const std::size_t from = previous == NONE ? 0 : previous + 1;
        const std::size_t pipe = text.find('|', from);
        const std::size_t space = text.find(' ', from);
        if (pipe == NONE && space == NONE)
            return text.size() - 1; // the rest but its last character
        const bool bForced = pipe != NONE && (space == NONE || pipe < space);
        const std::size_t candidate = bForced ? pipe : space;
        if (font->measureRichText(text.substr(0, candidate)).width > maxWidth)
            return previous != NONE && previous > 0 ? previous : candidate;
        if (bForced)
            return candidate;
        previous = candidate;
    }
}

} // namespace

TextBlock::TextBlock(FontQuad* font, int lineSpacing, std::string text, int maxWidth)
    : lineSpacing(lineSpacing < 0 ? font->lineHeight : lineSpacing) {
    if (text.empty())
        return;
    // The appended space is the last line's break.
    text += ' ';
    UColor startColor = TEXT_DEFAULT_COLOR;
    int lines = 0;
    while (!text.empty()) {
        const std::size_t at = findBreak(font, text, maxWidth);
        auto* line = new TextLine(text.substr(0, at), font, startColor);
        addChild(line);
        ++lines;
        width = std::max(width, line->width);
        startColor = line->endColor;
        text.erase(0, at + 1);
    }
    height = (lines - 1) * this->lineSpacing + font->lineHeight;
}

TextBlock::~TextBlock() = default;
