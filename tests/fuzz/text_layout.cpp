// Arbitrary bytes laid out by the text layout at an arbitrary width and line
// spacing: never fatal, never out of bounds, and the block's sizes agree with
// its lines and segments.
//
// Input: two bytes of wrap width (little-endian, signed), one byte of line
// spacing (signed), then the text. Text from outside the program is cleaned
// before it reaches the layout (OutsideText::clean), so the target lays out
// what that cleaning lets through.
#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/OutsideText.h"
#include "frontend/widgets/TextBlock.h"
#include "frontend/widgets/TextLine.h"
#include "frontend/widgets/TextSegment.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A font without glyphs whose symbols advance by different amounts, so that
// widths depend on which characters a line holds.
FontQuad& testFont() {
    static FontQuad* font = [] {
        auto* f = new FontQuad();
        f->spaceWidth = 4;
        f->lineHeight = 13;
        for (int i = 0; i < NUMSYMBOLS; ++i)
            f->symbolData[i].advance = i % 7;
        return f;
    }();
    return *font;
}

template <class T> T* asChild(BasicLink* l) {
    return static_cast<T*>(static_cast<QelBase*>(l));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Wrapping measures from the front of the text at every candidate break,
    // so long inputs only slow the search down.
    if (size < 3 || size > 4096)
        return 0;
    const int maxWidth = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const int lineSpacing = static_cast<std::int8_t>(data[2]);
    const std::string text = OutsideText::clean(std::string(reinterpret_cast<const char*>(data + 3), size - 3));

    FontQuad& font = testFont();
    TextBlock block(&font, lineSpacing, text, maxWidth);
    int lines = 0, widest = 0;
    for (BasicLink* l = block.first; l; l = l->next) {
        TextLine* line = asChild<TextLine>(l);
        int sum = 0;
        for (BasicLink* s = line->first; s; s = s->next) {
            TextSegment* segment = asChild<TextSegment>(s);
            if (segment->text.empty() ||
                segment->text.find(static_cast<char>(FONT_COLOR_MARKER)) != std::string::npos)
                __builtin_trap(); // runs are never empty and never hold a marker
            if (segment->color != TEXT_DEFAULT_COLOR && segment->color.alpha() != 0xFF)
                __builtin_trap(); // read colours are opaque
            sum += segment->width;
        }
        if (sum != line->width)
            __builtin_trap();
        widest = std::max(widest, line->width);
        ++lines;
    }
    const int spacing = lineSpacing < 0 ? font.lineHeight : lineSpacing;
    if (text.empty() ? (lines != 0 || block.height != 0)
                     : block.height != (lines - 1) * spacing + font.lineHeight)
        __builtin_trap();
    if (block.width != widest)
        __builtin_trap();
    return 0;
}
