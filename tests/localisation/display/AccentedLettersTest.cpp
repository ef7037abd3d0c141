// Accented letters as the screens draw them: every text of every language
// that holds a composed letter, and every composed letter a typed name can
// hold, drawn as whole lines in each of the four fonts through the label and
// the fonts' own glyph-cache settings, with the fonts the loader made from
// the built data. For each accented letter the mark's ink (what the line has
// that the same line with plain letters lacks) must stand over its letter's
// ink (centres within a pixel), clear of it by one or two empty rows for
// small and capital letters alike, and inside the line; a cedilla hangs
// under its letter, touching it or one row below.
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/CompositeCharactersCp1252.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"
#include "localisation/display/TextFit.h"

#include "support/FrontEndFixture.h"
#include "support/GameFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::PixelBox;

constexpr std::uint16_t CEDILLA = 184;

using testsupport::GAME_FONTS;
using testsupport::isTextInk;
using testsupport::NamedFont;

// The composed letter of a symbol, null for any other symbol.
const CompositeCharacter* compositeOf(std::uint16_t symbol) {
    for (const CompositeCharacter& c : compositeCharactersCp1252)
        if (c.symbol == symbol)
            return &c;
    return nullptr;
}

bool hasComposite(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return compositeOf(std::uint8_t(c)) != nullptr; });
}

// Code-page-1252 text as UTF-8, for the messages: the Latin-1 letters and
// the Y with diaeresis as themselves, other bytes outside ASCII and the
// control codes of the icons as \\xHH.
std::string utf8(const std::string& text) {
    std::string s;
    for (char ch : text) {
        const auto c = std::uint8_t(ch);
        if (c == 159) {
            s += "\xc5\xb8";
        } else if (c >= 0xA0) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 32 || c >= 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", unsigned(c));
            s += code;
        } else {
            s += ch;
        }
    }
    return s;
}

// One line to draw: where its words come from and its bytes.
struct Line {
    std::string where; // "es ADDPLAYER"
    std::string text;
};

// The text cut into lines at its line breaks ("\n" or "|") and, where a
// line is wider than the room, between words, the way the screens lay out
// long texts.
void addLines(std::vector<Line>& lines, FontQuad* font, const std::string& where, const std::string& text,
              int room) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\n|", start);
        if (end == std::string::npos)
            end = text.size();
        std::string rest = text.substr(start, end - start);
        while (!rest.empty()) {
            std::size_t cut = rest.size();
            while (font->measureText(rest.substr(0, cut), nullptr).width > room) {
                std::size_t space = rest.rfind(' ', cut - 1);
                if (space == std::string::npos || space == 0)
                    break;
                cut = space;
            }
            std::string piece = rest.substr(0, cut);
            if (hasComposite(piece))
                lines.push_back({where, piece});
            rest = cut < rest.size() ? rest.substr(cut + 1) : std::string();
        }
        start = end + 1;
    }
}

class AccentedLetters : public testsupport::FrontEndFixture {
protected:
    static constexpr int LEFT = 10;      // the lines' first pixel column
    static constexpr int ROOM = 600;     // their widest
    static constexpr int MARGIN = 12;    // rows kept free above and below each line
    static constexpr int LAST_ROW = 440; // the pointer waits below

    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
        moveMouseTo(315, -235);
    }

    // Every line of every language's texts that holds a composed letter,
    // laid out for the font.
    static std::vector<Line> textLines(FontQuad* font) {
        const Language& table = *qel->pLanguage;
        std::vector<std::pair<std::string, StringId>> ids(table.keyIds.begin(), table.keyIds.end());
        std::sort(ids.begin(), ids.end());
        std::vector<Line> lines;
        for (int l = 0; l < LANGUAGE_MAX; ++l)
            for (const auto& [name, id] : ids) {
                const std::string text = table.texts[l][toIndex(id)];
                if (hasComposite(text))
                    addLines(lines, font, std::string(textfit::LANGUAGE_CODES[l]) + " " + name, text, ROOM);
            }
        return lines;
    }

    // Every composed letter, after a small and after a capital letter, as a
    // typed name may hold it.
    static std::vector<Line> nameLines(FontQuad* font) {
        std::string all;
        for (const CompositeCharacter& c : compositeCharactersCp1252)
            all += std::string("a") + char(c.symbol) + "N" + char(c.symbol) + " ";
        std::vector<Line> lines;
        addLines(lines, font, "typed name", all, ROOM);
        return lines;
    }

    // Draws the lines in the font, as many to a frame as fit, and returns
    // one message per misplaced mark.
    std::vector<std::string> check(const char* fontName, FontQuad* font, const std::vector<Line>& lines) {
        std::vector<std::string> faults;
        const int band = MARGIN + font->lineHeight + MARGIN;
        const std::size_t perFrame = std::size_t(LAST_ROW / band);
        std::vector<TextLabel*> labels;
        for (std::size_t i = 0; i < perFrame; ++i) {
            auto* label =
                new TextLabel(D3DXVECTOR3{float(LEFT - 320), float(240 - (int(i) * band + MARGIN)), 0}, "",
                              font, 0xffffffffu);
            label->bShadow = false;
            label->alignment = FONT_ALIGN_LEFT;
            base->addChild(label);
            labels.push_back(label);
        }
        for (std::size_t first = 0; first < lines.size(); first += perFrame) {
            const std::size_t n = std::min(perFrame, lines.size() - first);
            for (std::size_t i = 0; i < perFrame; ++i)
                labels[i]->text = i < n ? lines[first + i].text : std::string();
            auto marked = snapshot();
            for (std::size_t i = 0; i < n; ++i)
                labels[i]->text = plain(lines[first + i].text);
            auto bare = snapshot();
            for (std::size_t i = 0; i < n; ++i)
                checkLine(faults, fontName, *font, lines[first + i], int(i) * band + MARGIN, *marked, *bare);
        }
        for (TextLabel* label : labels)
            label->destroy();
        return faults;
    }

private:
    // The line with each composed letter replaced by its plain letter.
    static std::string plain(std::string text) {
        for (char& c : text)
            if (const CompositeCharacter* k = compositeOf(std::uint8_t(c)))
                c = char(k->base);
        return text;
    }

    struct Letter {
        const CompositeCharacter* composite;
        int pen;        // pixel column of the glyph's left edge in the marked line
        int bare;       // the same in the plain line
        int width;      // the glyph's width
        int baseWidth;  // the plain letter's
        bool bComposed; // drawn as base and mark (else the font's own glyph)
    };

    static int glyphWidth(const FontQuad& font, std::uint16_t symbol) {
        const FontSymbol& s = font.at(symbol);
        return s.pQuad ? int(s.pQuad->width) : font.spaceWidth;
    }

    static void checkLine(std::vector<std::string>& faults, const char* fontName, FontQuad& font,
                          const Line& line, int top, const MemoryImageFile& marked,
                          const MemoryImageFile& bare) {
        std::vector<Letter> letters;
        const std::string plainText = plain(line.text);
        const int length = int(line.text.size());
        for (int pos = 0; pos < length; ++pos) {
            const int at = pos;
            const std::uint16_t symbol = font.getSymbol(line.text, pos);
            if (const CompositeCharacter* k = compositeOf(symbol)) {
                const int pen = LEFT + font.measureText(line.text.substr(0, std::size_t(at)), nullptr).width;
                const int penBare =
                    LEFT + font.measureText(plainText.substr(0, std::size_t(at)), nullptr).width;
                letters.push_back({k, pen, penBare, glyphWidth(font, symbol), glyphWidth(font, k->base),
                                   font.at(symbol).pAccentQuad != nullptr});
            }
        }
        const int bandTop = top - MARGIN, bandBottom = top + font.lineHeight + MARGIN;
        auto inkAt = [](const MemoryImageFile& image, int x, int y) {
            return x >= 0 && x < image.width && isTextInk(testsupport::pixel(image, x, y).argb);
        };
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const Letter& l = letters[i];
            // Columns from the glyph's left edge. A composed mark may reach a
            // little past its glyph, never past half-way to the next
            // composed letter's; a glyph of the font's own holds its mark.
            int from = l.bComposed ? -4 : 0, to = l.bComposed ? l.width + 4 : l.width;
            if (i > 0 && l.bComposed)
                from = std::max(from, (letters[i - 1].pen + letters[i - 1].width - l.pen) / 2);
            if (i + 1 < letters.size() && l.bComposed)
                to = std::min(to, (l.width + letters[i + 1].pen - l.pen) / 2);
            PixelBox mark, letter;
            for (int y = bandTop; y < bandBottom; ++y)
                for (int u = from; u < to; ++u) {
                    const bool inkBare = inkAt(bare, l.bare + u, y);
                    if (inkAt(marked, l.pen + u, y) && !inkBare)
                        grow(mark, u, y);
                    if (inkBare && u >= 0 && u < l.baseWidth)
                        grow(letter, u, y);
                }
            const std::uint16_t symbol = l.composite->symbol;
            auto fault = [&](const std::string& what) {
                char text[512];
                std::snprintf(
                    text, sizeof text,
                    "%s, %s font, letter %s (%d) in \"%s\": %s (mark rows %d to %d, columns %d to %d; "
                    "letter rows %d to %d, columns %d to %d; from the line's top and the glyph's left)",
                    line.where.c_str(), fontName, utf8(std::string(1, char(symbol))).c_str(), symbol,
                    utf8(line.text).c_str(), what.c_str(), mark.top - top, mark.bottom - 1 - top, mark.left,
                    mark.right - 1, letter.top - top, letter.bottom - 1 - top, letter.left, letter.right - 1);
                faults.emplace_back(text);
            };
            if (mark.empty() || letter.empty()) {
                fault(mark.empty() ? "no mark drawn" : "no letter drawn");
                continue;
            }
            // Twice the centres, so that half pixels count.
            const int offCentre2 = (mark.left + mark.right) - (letter.left + letter.right);
            if (std::abs(offCentre2) > 2)
                fault("mark " + std::to_string(offCentre2 / 2.0).substr(0, 4) +
                      " px off the letter's centre");
            if (mark.top < top || mark.bottom > top + font.lineHeight)
                fault("mark outside the line of " + std::to_string(font.lineHeight) + " rows");
            if (l.composite->accent == CEDILLA) {
                const int gap = mark.top - letter.bottom;
                if (gap < 0 || gap > 1)
                    fault("cedilla " + std::to_string(gap) + " empty rows under the letter (want 0 or 1)");
            } else {
                const int gap = letter.top - mark.bottom;
                if (gap < 1 || gap > 2)
                    fault("mark " + std::to_string(gap) + " empty rows above the letter (want 1 or 2)");
            }
        }
    }

    static void grow(PixelBox& box, int x, int y) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
    }
};

using textfit::report;

TEST_F(AccentedLetters, MarksSitOnTheirOwnLettersInEveryTextAndFont) {
    ASSERT_TRUE(qel->pQelGraphics->bEnableFontCache);
    std::vector<std::string> faults;
    std::size_t lines = 0;
    for (const NamedFont& f : GAME_FONTS) {
        FontQuad* font = global->*f.font;
        std::vector<Line> all = textLines(font);
        std::vector<Line> names = nameLines(font);
        all.insert(all.end(), names.begin(), names.end());
        lines += all.size();
        std::vector<std::string> found = check(f.name, font, all);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    EXPECT_GT(lines, 400u);
    EXPECT_TRUE(faults.empty()) << faults.size() << " letters:\n" << report(faults);
}

// The drop the small letters of the menu font had when it was tuned for
// other glyph art: their marks float over the letters.
TEST_F(AccentedLetters, AFloatingMarkIsNamedWithItsLanguageTextLetterAndGap) {
    FontQuad* font = global->fontMedium;
    const int kept = font->lowerAccentDrop;
    font->lowerAccentDrop = font->upperAccentDrop;
    font->setupCharacterSet();
    std::vector<Line> lines;
    addLines(lines, font, "es ADDPLAYER",
             qel->pLanguage->texts[LANGUAGE_SPANISH][toIndex(StringId::ADDPLAYER)], ROOM);
    std::vector<std::string> faults = check("medium", font, lines);
    font->lowerAccentDrop = kept;
    font->setupCharacterSet();

    ASSERT_EQ(faults.size(), 1u) << report(faults);
    const std::string& f = faults[0];
    EXPECT_NE(f.find("es ADDPLAYER, medium font, letter \xc3\xb1 (241)"), std::string::npos) << f;
    EXPECT_NE(f.find("empty rows above the letter (want 1 or 2)"), std::string::npos) << f;
    // Drawn right again, the same line passes.
    EXPECT_TRUE(check("medium", font, lines).empty());
}

} // namespace
