#pragma once
// The readable ink of a font's glyphs, as the window draws them: every
// symbol with a glyph (composed letters with their marks) drawn alone by a
// label on the given screen, its pixels of text ink kept by their place
// against the glyph's pen position and the line's top (x right, y down).
// From those, without drawing again: the ink of a whole line and how near
// two letters' inks come when one follows the other.
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/TextLabel.h"

#include "support/BackBufferPixels.h"
#include "support/GameFonts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class GlyphInk {
public:
    using Snapshot = std::function<std::unique_ptr<MemoryImageFile>()>;

    struct Pixel {
        int x;
        int y;
    };

    // Draws the font's glyphs on the screen (in a 640 x 480 back buffer, the
    // pointer out of the way) and keeps their ink.
    GlyphInk(FontQuad* font, QelBase* screen, const Snapshot& snapshot) : pFont(font) {
        std::vector<std::uint16_t> symbols;
        for (int s = 1; s < NUMSYMBOLS; ++s)
            if (font->hasGlyph(std::uint16_t(s)))
                symbols.push_back(std::uint16_t(s));
        constexpr int across = 600 / CELL, down = 440 / CELL;
        std::vector<TextLabel*> labels;
        for (int i = 0; i < across * down; ++i) {
            const Pixel pen = penOf(i, across);
            auto* label = new TextLabel(D3DXVECTOR3{float(pen.x - 320), float(240 - pen.y), 0}, "", font, 0xffffffffu);
            label->bShadow = false;
            label->alignment = FONT_ALIGN_LEFT;
            screen->addChild(label);
            labels.push_back(label);
        }
        for (std::size_t first = 0; first < symbols.size(); first += labels.size()) {
            for (std::size_t i = 0; i < labels.size(); ++i)
                labels[i]->text = first + i < symbols.size() ? text(symbols[first + i]) : "";
            auto image = snapshot();
            for (std::size_t i = 0; i < labels.size() && first + i < symbols.size(); ++i) {
                const Pixel pen = penOf(int(i), across);
                std::vector<Pixel>& pixels = ink[symbols[first + i]];
                for (int y = -MARGIN; y < CELL - MARGIN; ++y)
                    for (int x = -MARGIN; x < CELL - MARGIN; ++x)
                        if (isTextInk(pixel(*image, pen.x + x, pen.y + y).argb))
                            pixels.push_back({x, y});
            }
        }
        for (TextLabel* label : labels)
            label->destroy();
    }

    // The symbol's ink from its pen and the line's top; none without a glyph.
    const std::vector<Pixel>& of(std::uint16_t symbol) const {
        static const std::vector<Pixel> none;
        auto it = ink.find(symbol);
        return it == ink.end() ? none : it->second;
    }

    // The ink of the text drawn from pen 0 on the line's top (right and
    // bottom exclusive); empty when the text has none.
    PixelBox line(const std::string& text) const {
        PixelBox box;
        int pen = 0;
        for (int pos = 0; pos < int(text.size()); ++pos) {
            const std::uint16_t symbol = pFont->getSymbol(text, pos);
            for (const Pixel& p : of(symbol)) {
                box.left = std::min(box.left, pen + p.x);
                box.right = std::max(box.right, pen + p.x + 1);
                box.top = std::min(box.top, p.y);
                box.bottom = std::max(box.bottom, p.y + 1);
            }
            pen += pFont->symbolWidth(symbol);
        }
        return box;
    }

    // How near the inks of two symbols come when the second follows the
    // first by `advance` columns: the shortest distance between a pixel of
    // each, less one, so that letters side by side with n empty columns
    // between them stand n apart (0 where they touch or overlap). Negative
    // when either has no ink.
    double gap(std::uint16_t left, std::uint16_t right, int advance) const {
        const std::vector<Pixel>& a = of(left);
        const std::vector<Pixel>& b = of(right);
        if (a.empty() || b.empty())
            return -1;
        // Only each row's outermost pixels can be the nearest.
        std::map<int, int> rightEdge, leftEdge;
        for (const Pixel& p : a) {
            auto it = rightEdge.emplace(p.y, p.x).first;
            it->second = std::max(it->second, p.x);
        }
        for (const Pixel& p : b) {
            auto it = leftEdge.emplace(p.y, p.x + advance).first;
            it->second = std::min(it->second, p.x + advance);
        }
        double best = 1e9;
        for (const auto& [ya, xa] : rightEdge)
            for (const auto& [yb, xb] : leftEdge)
                best = std::min(best, xb <= xa ? 1.0 : std::hypot(double(xb - xa), double(yb - ya)));
        return best - 1;
    }
    // The same for two symbols that follow each other in a line.
    double gap(std::uint16_t left, std::uint16_t right) const { return gap(left, right, pFont->symbolWidth(left)); }

private:
    static constexpr int CELL = 40;   // room per glyph, across and down
    static constexpr int MARGIN = 8;  // of it, before the pen and above the line: marks may stand there

    static Pixel penOf(int i, int across) { return {10 + MARGIN + (i % across) * CELL, 4 + MARGIN + (i / across) * CELL}; }

    // The symbol as text: its byte, or the escape of a symbol above 255.
    static std::string text(std::uint16_t symbol) {
        if (symbol < 256)
            return std::string(1, char(symbol));
        const int v = symbol - 256;
        return std::string{char(FONT_ESCAPE), char(0x80 | (v / 128)), char(0x80 | (v % 128))};
    }

    FontQuad* pFont;
    std::map<std::uint16_t, std::vector<Pixel>> ink;
};

} // namespace testsupport
