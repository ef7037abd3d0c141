#pragma once
// A text word-wrapped to a pixel width: one TextLine child per output line,
// in reading order, each split into coloured TextSegments (see TextLine for
// the colour markers). '|' forces a line break; otherwise lines break at
// spaces, and a single word wider than the width stands alone on its line
// (so the block may be wider than asked). Colours carry over from one line
// to the next. A short-lived layout: its users build it as a temporary, copy
// what they need out of its lines and segments by walking the children, and
// let it die with its lines. It keeps no pointer to the font. Main thread
// only. A malformed colour marker is fatal (see TextLine).
#include "engine/core/objects/QelBase.h"

#include <string>

class FontQuad;

class TextBlock : public QelBase {
public:
    // Lays text out at once in font; a negative lineSpacing means the font's
    // line height. A line fits while its width, markers left out, is at most
    // maxWidth.
    TextBlock(FontQuad* font, int lineSpacing, std::string text, int maxWidth);
    ~TextBlock() override;

    // The widest line's width; 0 for an empty text.
    int width = 0;
    // (lines - 1) x lineSpacing + the font's line height; 0 for an empty text.
    int height = 0;
    // The distance between line tops.
    int lineSpacing = 0;
};
