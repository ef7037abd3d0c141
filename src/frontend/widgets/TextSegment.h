#pragma once
// One run of a laid-out line: text in one colour, without colour markers,
// with its width measured once in the font it was laid out with. A child of
// its TextLine; it keeps no pointer to the font. Main thread only.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"

#include <string>

class FontQuad;

// The colour value that stands for "the reader's own default colour": every
// text starts in it, and a marker may return to it.
constexpr std::uint32_t TEXT_DEFAULT_COLOR = 1;

class TextSegment : public QelBase {
public:
    // Stores the text and colour and measures the width in font.
    TextSegment(const std::string& text, FontQuad* font, UColor color);
    ~TextSegment() override;

    std::string text;
    int width = 0;
    // The colour in force where the run starts (TEXT_DEFAULT_COLOR or opaque).
    UColor color;
};
