#pragma once
// One laid-out line: its text split at colour markers into TextSegment
// children, in reading order. A marker is the byte FONT_COLOR_MARKER followed
// by eight characters read as "{%8x}" (normally "{RRGGBB}"); the value read
// colours the text after it, opaque, except the value TEXT_DEFAULT_COLOR,
// which returns to the reader's default colour. Main thread only.
//
// Failure: a marker whose code does not read as "{" and at least one
// hexadecimal digit is fatal ("Couldn't extract markup from line '%s'"). The
// game's own texts are checked for this when they are built; text from
// outside the program must be cleaned by its caller before it is laid out.
// A marker followed by nothing, or by "{" alone, reads no value and leaves
// the colour as it was.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"

#include <string>

class FontQuad;

class TextLine : public QelBase {
public:
    // Splits text into segments measured in font, starting in startColor.
    TextLine(const std::string& text, FontQuad* font, UColor startColor);
    ~TextLine() override;

    // What the code after a marker (up to eight characters) holds.
    enum class MarkerCode { Colour, NoValue, Malformed };
    // Reads code as a marker's colour: with Colour, color becomes the value
    // (alpha forced to 0xFF unless it is TEXT_DEFAULT_COLOR); otherwise color
    // is left alone. The one rule for what the layout accepts, so that code
    // cleaning text from outside can apply the same one.
    static MarkerCode readMarkerCode(const std::string& code, UColor& color);

    // The sum of the segments' widths.
    int width = 0;
    // The colour in force at the end of the line.
    UColor endColor;
};
