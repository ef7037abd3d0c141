// The glyphs of the four fonts the loader made from the built data, each
// drawn alone: no glyph's advance runs on past its ink by more than the
// font's spacing between letters, so that no letter is followed by a gap.
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/TextLabel.h"

#include "localisation/display/TextFit.h"
#include "support/FrontEndFixture.h"
#include "support/GameFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::GAME_FONTS;
using testsupport::isTextInk;
using testsupport::NamedFont;

class FontGlyphs : public testsupport::FrontEndFixture {
protected:
    static constexpr int CELL = 40; // room per glyph, across and down

    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
        moveMouseTo(315, -235);
    }

    // For every glyph of the font, in symbol order: the symbol, its advance
    // and the column after its last ink column, from the pen (-1: no ink).
    struct Glyph {
        int symbol;
        int advance;
        int inkEnd;
    };
    std::vector<Glyph> measure(FontQuad* font) {
        std::vector<int> symbols;
        for (int s = 1; s < NUMSYMBOLS; ++s)
            if (s != 32 && font->hasGlyph(std::uint16_t(s)) && !font->at(std::uint16_t(s)).pAccentQuad)
                symbols.push_back(s);
        const int across = 600 / CELL, down = 440 / CELL;
        std::vector<TextLabel*> labels;
        for (int i = 0; i < across * down; ++i) {
            const float x = float(10 + (i % across) * CELL - 320), y = float(240 - 4 - (i / across) * CELL);
            auto* label = new TextLabel(D3DXVECTOR3{x, y, 0}, "", font, 0xffffffffu);
            label->bShadow = false;
            label->alignment = FONT_ALIGN_LEFT;
            base->addChild(label);
            labels.push_back(label);
        }
        std::vector<Glyph> glyphs;
        for (std::size_t first = 0; first < symbols.size(); first += labels.size()) {
            for (std::size_t i = 0; i < labels.size(); ++i)
                labels[i]->text = first + i < symbols.size() ? std::string(1, char(symbols[first + i])) : "";
            auto image = snapshot();
            for (std::size_t i = 0; i < labels.size() && first + i < symbols.size(); ++i) {
                const int left = 10 + int(i % across) * CELL, top = 4 + int(i / across) * CELL;
                int end = -1;
                for (int y = top; y < top + CELL - 2; ++y)
                    for (int x = left; x < left + CELL - 2; ++x)
                        if (isTextInk(testsupport::pixel(*image, x, y).argb))
                            end = std::max(end, x + 1 - left);
                const int s = symbols[first + i];
                glyphs.push_back({s, font->symbolWidth(std::uint16_t(s)), end});
            }
        }
        for (TextLabel* label : labels)
            label->destroy();
        return glyphs;
    }

    // One line per glyph of the font that runs on past its ink by more
    // than the font's spacing (one column where the spacing is 0: the
    // cells of such a font carry a column of their own). The icons of the
    // control codes are pictures centred in their cells and are left out.
    static std::vector<std::string> gaps(const char* name, FontQuad* font, const std::vector<Glyph>& glyphs) {
        std::vector<std::string> faults;
        const int allowed = std::max(1, font->glyphSpacing);
        for (const Glyph& g : glyphs) {
            if (g.symbol < 32 || g.inkEnd < 0 || g.advance - g.inkEnd <= allowed)
                continue;
            char line[160];
            std::snprintf(line, sizeof line,
                          "%s font, symbol %d: advance %d, ink ends at %d: %d empty columns (at most %d)",
                          name, g.symbol, g.advance, g.inkEnd, g.advance - g.inkEnd, allowed);
            faults.emplace_back(line);
        }
        return faults;
    }
};

using textfit::report;

TEST_F(FontGlyphs, NoGlyphRunsOnPastItsInkByMoreThanTheFontsSpacing) {
    std::vector<std::string> faults;
    std::size_t glyphs = 0;
    for (const NamedFont& f : GAME_FONTS) {
        FontQuad* font = global->*f.font;
        std::vector<Glyph> measured = measure(font);
        glyphs += measured.size();
        std::vector<std::string> found = gaps(f.name, font, measured);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    EXPECT_GT(glyphs, 4u * 190u);
    EXPECT_TRUE(faults.empty()) << faults.size() << " glyphs:\n" << report(faults);
}

TEST_F(FontGlyphs, AGlyphWiderThanItsInkIsNamed) {
    FontQuad* font = global->fontTiny;
    font->symbolData[int('k')].advance += 1;
    std::vector<std::string> faults = gaps("tiny", font, measure(font));
    font->symbolData[int('k')].advance -= 1;

    ASSERT_EQ(faults.size(), 1u) << report(faults);
    EXPECT_NE(faults[0].find("tiny font, symbol 107: advance"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("2 empty columns (at most 1)"), std::string::npos) << faults[0];
}

} // namespace
