// Every accented letter the game composes from a base letter and a mark,
// drawn with the fonts the loader made from the built data: the mark's
// pixels (those of the letter that the base letter alone does not have)
// stand where the languages write them, clear of the base letter by at
// least one pixel row, over the base letter's columns and inside the font's
// line height.
#include "engine/core/engine/Qel.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/TextLabel.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using testsupport::PixelBox;

constexpr unsigned char CEDILLA = 184;
constexpr unsigned char TILDE = 152;

// The ink of a pixel of white text drawn on black.
bool isInk(std::uint32_t argb) { return ((argb >> 8) & 0xFF) >= 0x60; }

struct Ink {
    std::vector<bool> on; // 640 x 480, row 0 at the top
    bool at(int x, int y) const { return on[std::size_t(y) * 640 + std::size_t(x)]; }
};

// The rows and columns of the ink that `a` has and `b` lacks (b null: all of a's).
PixelBox boxOf(const Ink& a, const Ink* b) {
    PixelBox box;
    // Around the letter only: the pointer is drawn far from it.
    for (int y = 200; y < 280; ++y)
        for (int x = 300; x < 380; ++x)
            if (a.at(x, y) && !(b && b->at(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

struct NamedFont {
    const char* name;
    FontQuad* Global::*font;
};

const NamedFont FONTS[] = {
    {"small", &Global::fontSmall},
    {"medium", &Global::fontMedium},
    {"large", &Global::fontLarge},
};

class AccentedLetters : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
        label = new TextLabel(D3DXVECTOR3{0, 0, 0}, "", global->fontMedium, 0xffffffffu);
        label->bShadow = false;
        label->alignment = FONT_ALIGN_LEFT;
        base->addChild(label);
        moveMouseTo(-280, -200);
    }

    // The text drawn with its top-left corner at the screen's centre (pixel
    // column 320, row 240).
    Ink draw(FontQuad* font, unsigned char symbol) {
        label->pFont = font;
        label->text = std::string(1, char(symbol));
        auto image = snapshot();
        Ink ink{std::vector<bool>(640 * 480)};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ink.on[std::size_t(y) * 640 + std::size_t(x)] = isInk(testsupport::pixel(*image, x, y).argb);
        return ink;
    }

    // The base letter of a composite: the plain letter whose glyph it draws.
    static int baseOf(const FontQuad& font, int symbol) {
        for (int b : std::initializer_list<int>{'A', 'C', 'E', 'I', 'N', 'O', 'U', 'Y', 'a', 'c', 'e', 127, 'n', 'o', 'u', 'y'})
            if (font.at(std::uint16_t(b)).pQuad == font.at(std::uint16_t(symbol)).pQuad)
                return b;
        return -1;
    }

    TextLabel* label = nullptr;
};

TEST_F(AccentedLetters, MarksStandClearOfTheirLettersWhereTheLanguagesWriteThem) {
    const int top = 240; // the line's first pixel row
    std::vector<std::string> faults;
    auto fault = [&](const char* font, int symbol, const char* what, const PixelBox& mark, const PixelBox& letter) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s font, symbol %d: %s (mark rows %d-%d, columns %d-%d; letter rows %d-%d, columns %d-%d)", font,
                      symbol, what, mark.top - top, mark.bottom - 1 - top, mark.left - 320, mark.right - 321,
                      letter.top - top, letter.bottom - 1 - top, letter.left - 320, letter.right - 321);
        faults.emplace_back(line);
    };
    int checked = 0;
    for (const NamedFont& f : FONTS) {
        FontQuad* font = global->*f.font;
        // The ink tops of a capital and a small letter without marks: an
        // accent over a small letter may stand as much higher above it as
        // the small letters are lower than the capitals.
        const int capitalTop = boxOf(draw(font, 'N'), nullptr).top;
        const int smallTop = boxOf(draw(font, 'n'), nullptr).top;
        for (int symbol = 128; symbol < 256; ++symbol) {
            const FontSymbol& s = font->at(std::uint16_t(symbol));
            if (!s.pAccentQuad)
                continue;
            const int b = baseOf(*font, symbol);
            ASSERT_GE(b, 0) << f.name << " symbol " << symbol;
            const Ink letterInk = draw(font, std::uint8_t(b));
            const PixelBox letter = boxOf(letterInk, nullptr);
            const PixelBox mark = boxOf(draw(font, std::uint8_t(symbol)), &letterInk);
            ++checked;
            if (mark.empty()) {
                fault(f.name, symbol, "no mark drawn", mark, letter);
                continue;
            }
            // Twice the mark's middle column, within a column of the letter's.
            const int middle2 = mark.left + mark.right - 1;
            if (middle2 < 2 * (letter.left - 1) || middle2 > 2 * letter.right)
                fault(f.name, symbol, "mark not over the letter", mark, letter);
            if (mark.bottom > top + font->lineHeight)
                fault(f.name, symbol, "mark below the line", mark, letter);
            // The accent over a capital may rise above the line only where
            // the font sinks it into no capital at all.
            const bool bLower = b >= 'a' || b == 127;
            const bool bMayRise = !bLower && font->upperAccentDrop == 0;
            if (mark.top < top && !bMayRise)
                fault(f.name, symbol, "mark above the line", mark, letter);
            const unsigned accent = [&] {
                for (unsigned a : {96u, 180u, 136u, 152u, 168u, 176u, 184u})
                    if (font->at(std::uint16_t(a)).pQuad == s.pAccentQuad)
                        return a;
                return 0u;
            }();
            if (accent == CEDILLA) {
                const int gap = mark.top - letter.bottom;
                if (gap < 1 || gap > 2)
                    fault(f.name, symbol, "cedilla not just under the letter", mark, letter);
                continue;
            }
            const int gap = letter.top - mark.bottom;
            const int most = 2 + (bLower ? smallTop - capitalTop : 0) +
                             (bLower ? font->upperAccentDrop - font->lowerAccentDrop : 0);
            if (gap < 1)
                fault(f.name, symbol, "mark touches or overlaps the letter", mark, letter);
            else if (gap > most)
                fault(f.name, symbol, accent == TILDE ? "tilde floats above the letter" : "mark floats above the letter",
                      mark, letter);
        }
    }
    EXPECT_EQ(checked, 3 * 54);
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " letters:\n" << all;
}

} // namespace
