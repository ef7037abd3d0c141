// Decoding and measuring of bitmap-font text that needs no glyphs: escapes
// (well formed and broken, since names read from files reach the decoder),
// symbols without glyphs, and colour markers.
#include "engine/core/engine/Qel.h"
#include "engine/media/text/FontQuad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class FontDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        font = std::make_unique<FontQuad>();
    }
    void TearDown() override {
        font.reset();
        engine.reset();
        qel = nullptr;
    }
    std::unique_ptr<Qel> engine;
    std::unique_ptr<FontQuad> font;
};

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

TEST_F(FontDecoding, SymbolsAndEscapes) {
    struct Case {
        std::string text;
        int start;
        int symbol;
        int endPos; // where the position is left
    } cases[] = {
        {"A", 0, 'A', 0},
        {bytes({0xE9}), 0, 0xE9, 0},
        {bytes({0x1F, 0x80, 0x81}), 0, 257, 2},
        {bytes({'x', 0x1F, 0x00, 0x00, 'y'}), 1, 256, 3},
        {bytes({0x1F, 0x05, 0x7F}), 0, 1023, 2},
        // Past the table, or cut short: the missing symbol, and the position
        // stays inside the text.
        {bytes({0x1F, 0x7F, 0x7F}), 0, MISSING_SYMBOL, 2},
        {bytes({0x1F, 0x07, 0x00}), 0, MISSING_SYMBOL, 2},
        {bytes({'a', 0x1F}), 1, MISSING_SYMBOL, 1},
        {bytes({0x1F, 0x80}), 0, MISSING_SYMBOL, 1},
    };
    for (const Case& c : cases) {
        int pos = c.start;
        EXPECT_EQ(font->getSymbol(c.text, pos), c.symbol) << testing::PrintToString(c.text);
        EXPECT_EQ(pos, c.endPos) << testing::PrintToString(c.text);
    }
    int outside = 5;
    EXPECT_EQ(font->getSymbol("abc", outside), MISSING_SYMBOL);
    EXPECT_FALSE(font->hasGlyph(MISSING_SYMBOL));
    EXPECT_FALSE(font->hasGlyph(0xFFFF));
}

TEST_F(FontDecoding, SymbolsWithoutGlyphsMeasureAsSpaces) {
    font->spaceWidth = 4;
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {"", 0},
        {"    ", 16},
        {"abc", 12},
        {bytes({0x1F, 0x80, 0x81, ' '}), 8},
        // Broken escapes count as one missing symbol each.
        {bytes({'a', 0x1F, 0x7F, 0x7F, 'b'}), 12},
        {bytes({'a', 0x1F}), 8},
        {bytes({0x1F}), 4},
    };
    for (const Case& c : cases) {
        TextExtent e = font->measureText(c.text, nullptr);
        EXPECT_EQ(e.width, c.width) << testing::PrintToString(c.text);
        EXPECT_EQ(e.height, 0);
    }
}

TEST_F(FontDecoding, MaximumWidthStopsAtTheSymbolThatPassesIt) {
    font->spaceWidth = 5;
    int max = 12;
    TextExtent e = font->measureText("abcdef", &max);
    EXPECT_EQ(e.width, 10);
    EXPECT_EQ(max, 2);

    // On an escape the stored position is its last byte.
    max = 7;
    e = font->measureText(bytes({'a', 0x1F, 0x80, 0x81, 'b'}), &max);
    EXPECT_EQ(e.width, 5);
    EXPECT_EQ(max, 3);

    max = 100;
    e = font->measureText("abc", &max);
    EXPECT_EQ(e.width, 15);
    EXPECT_EQ(max, 100);
}

TEST_F(FontDecoding, RichTextLeavesOutMarkersAndColourCodes) {
    font->spaceWidth = 2;
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {"ab", 4},
        {"a\x1E{ff0000}b", 4},
        {"\x1E{00ff00}abc\x1E{0000ff}", 6},
        // A code cut short at the end is dropped, never read past the text.
        {"ab\x1E{ff", 4},
        {"ab\x1E", 4},
        {"\x1E", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->measureRichText(c.text).width, c.width) << testing::PrintToString(c.text);
}

TEST_F(FontDecoding, ConfigurationDefaultsWithoutAConfigurationFile) {
    EXPECT_EQ(font->cacheTTLframes, 2);
    EXPECT_EQ(font->spaceWidth, 4);
    EXPECT_EQ(font->glyphSpacing, 1);
    EXPECT_EQ(font->nextSymbolToLoad, 33);
    EXPECT_TRUE(font->bUseCache);
    EXPECT_FALSE(font->bWhiteCacheBackground);
}
