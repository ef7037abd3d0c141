// Word spaces of the four fonts the loader made from the built data, drawn
// in the window: in every font, the space between two words is at least
// twice as wide as the widest gap between two letters of one word of the
// texts it prints, so that no word reads as two ("MAYÚS" as "MA YÚS"). A
// gap is how near the inks of two neighbouring letters come (diagonal
// nearness counts, as it does to the eye); the word space is the gap a
// space leaves between two capital I's.
#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "localisation/Language.h"
#include "localisation/display/TextFit.h"

#include "support/FrontEndFixture.h"
#include "support/GameFonts.h"
#include "support/GlyphInk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::GlyphInk;

// The fonts with the texts they print: key names only in the two fonts the
// player selection and the key bindings write them in.
struct FontTexts {
    const char* name;
    FontQuad* Global::*font;
    bool bKeyNames;
};

const FontTexts FONTS[] = {
    {"tiny", &Global::fontTiny, false},
    {"small", &Global::fontSmall, true},
    {"medium", &Global::fontMedium, true},
    {"large", &Global::fontLarge, false},
};

// A letter or digit of code-page-1252 text.
bool isLetter(std::uint8_t c) {
    if (c < 0x80)
        return std::isalnum(c) != 0;
    constexpr std::uint8_t OTHER_LETTERS[] = {0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F};
    return (c >= 0xC0 && c != 0xD7 && c != 0xF7) ||
           std::find(std::begin(OTHER_LETTERS), std::end(OTHER_LETTERS), c) != std::end(OTHER_LETTERS);
}

struct Widest {
    double gap = -1;
    std::string pair;
    std::string where;
};

class WordSpaces : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
        moveMouseTo(315, -235);
    }

    GlyphInk inkOf(FontQuad* font) {
        return GlyphInk(font, base, [this] { return snapshot(); });
    }

    // The widest gap between two neighbouring letters in the texts of every
    // language (key names left out unless the font prints them).
    static Widest widestGap(const GlyphInk& ink, bool bKeyNames) {
        const Language& table = *qel->pLanguage;
        std::vector<std::pair<std::string, StringId>> ids(table.keyIds.begin(), table.keyIds.end());
        std::sort(ids.begin(), ids.end());
        Widest widest;
        for (int l = 0; l < LANGUAGE_MAX; ++l)
            for (const auto& [name, id] : ids) {
                if (!bKeyNames && name.starts_with("DIK_"))
                    continue;
                const std::string text = table.texts[l][toIndex(id)];
                for (int pos = 0; pos + 1 < int(text.size()); ++pos) {
                    const auto a = std::uint8_t(text[std::size_t(pos)]), b = std::uint8_t(text[std::size_t(pos) + 1]);
                    if (!isLetter(a) || !isLetter(b))
                        continue;
                    const double g = ink.gap(a, b);
                    if (g > widest.gap)
                        widest = {g, text.substr(std::size_t(pos), 2),
                                  std::string(textfit::LANGUAGE_CODES[l]) + " " + name + " \"" + text + "\""};
                }
            }
        return widest;
    }

    static double wordSpace(const GlyphInk& ink, FontQuad* font) {
        return ink.gap('I', 'I', font->symbolWidth('I') + font->symbolWidth(' '));
    }

    // One line per font whose word space is narrower than twice its widest gap.
    static std::string fault(const char* name, double space, const Widest& w) {
        if (space >= 2 * w.gap)
            return "";
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s font: word space %.2f px, less than twice the gap of %.2f px between the letters \"%s\" "
                      "(%s)",
                      name, space, w.gap, w.pair.c_str(), w.where.c_str());
        return line;
    }
};

TEST_F(WordSpaces, EveryFontsWordSpaceIsTwiceItsWidestGapInsideAWord) {
    std::vector<std::string> faults;
    for (const FontTexts& f : FONTS) {
        FontQuad* font = global->*f.font;
        const GlyphInk ink = inkOf(font);
        const Widest widest = widestGap(ink, f.bKeyNames);
        ASSERT_GT(widest.gap, 0) << f.name;
        const double space = wordSpace(ink, font);
        std::printf("%s font: word space %.2f px, widest gap inside a word %.2f px (\"%s\" in %s)\n", f.name, space,
                    widest.gap, widest.pair.c_str(), widest.where.c_str());
        const std::string line = fault(f.name, space, widest);
        if (!line.empty())
            faults.push_back(line);
    }
    EXPECT_TRUE(faults.empty()) << textfit::report(faults);
}

// The open pairs of the key names on the player selection ("MAYÚS", "RATÓN",
// "MAJ") stand no further apart than other letters do by more than a pixel,
// and the space of the small font's old width reads as no space at all.
TEST_F(WordSpaces, OpenPairsOfTheKeyNamesCloseUpAndANarrowSpaceIsNamed) {
    FontQuad* font = global->fontSmall;
    const GlyphInk ink = inkOf(font);
    const double common = ink.gap('M', 'A');
    for (const char* pair : {"AY", "AT", "AJ", "T\xd3", "LT"})
        EXPECT_LE(ink.gap(std::uint8_t(pair[0]), std::uint8_t(pair[1])), common + 1.5) << pair;

    const int kept = font->spaceWidth;
    font->spaceWidth = 2;
    const std::string line = fault("small", wordSpace(ink, font), widestGap(ink, true));
    font->spaceWidth = kept;
    EXPECT_NE(line.find("small font: word space 3.00 px, less than twice the gap of 2.00 px between the letters"),
              std::string::npos)
        << line;
}

} // namespace
