// Bitmap fonts on the test display: glyph loading, metrics, composites, and
// pixel tests of the three drawing paths, alignment and shadows.
#include "FontTestSupport.h"

#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/text/FontQuadCacheEntry.h"
#include "localisation/Language.h"

#include <string>

using namespace fonttest;

namespace {

// Loads glyph tables from textures whose pixels are known, then checks the stored symbols, the
// measured sizes and the pixels of rendered frames. Most drawing tests render the same text twice,
// once with FONT_NO_CACHE and once through the string cache, and demand identical images, so the
// direct path serves as the reference for the cached one. The cache lists live in the font and
// outlast a frame, so the order of prints within a test matters. Print positions are relative to
// pixel (320, 240) with y upwards, while image rows count downwards.
class Fonts : public DisplayFixture {};

} // namespace

TEST_F(Fonts, GlyphsFollowTextureOrderAndTheSpaceConsumesItsSkin) {
    FontQuad* font = newFont();
    Texture* tex = newTexture(256, mainShape);
    font->addSourceTexture(tex, 0);
    EXPECT_EQ(font->symbolData[0].pQuad, tex->skins[0]);
    EXPECT_EQ(font->symbolData[31].pQuad, tex->skins[31]);
    // Skin 32 is used up without becoming a glyph, so symbol 33 still pairs with skin 33 and the
    // rest of the table does not shift by one.
    EXPECT_FALSE(font->hasGlyph(32));
    EXPECT_EQ(font->symbolData[33].pQuad, tex->skins[33]);
    EXPECT_EQ(font->symbolData[255].pQuad, tex->skins[255]);
    // This is the index that a later load with 0xFFFF continues from: 256 skins from symbol 0
    // leave it at 256.
    EXPECT_EQ(font->nextSymbolToLoad, 256);
    // The advance is the gap added after the glyph's own width, not the whole step: 'A' is 4 wide
    // and moves the pen by 5.
    EXPECT_EQ(font->symbolData[65].advance, 1);
    // Origins at the top-left corner.
    EXPECT_FLOAT_EQ(tex->skins[65]->origin.x, -2.0f);
    // Half of the 4 by 8 glyph in each direction, positive here because y grows upwards.
    EXPECT_FLOAT_EQ(tex->skins[65]->origin.y, 4.0f);
    EXPECT_EQ(font->lineHeight, 15);
    EXPECT_EQ(font->capitalHeight, 8);

    // 0xFFFF continues where the last texture stopped.
    Texture* more = newTexture(3, mainShape);
    font->addSourceTexture(more, 0xFFFF);
    EXPECT_EQ(font->symbolData[256].pQuad, more->skins[0]);
    EXPECT_EQ(font->symbolData[258].pQuad, more->skins[2]);

    // A new font starts at 33.
    FontQuad* tiny = newFont();
    Texture* small = newTexture(2, mainShape);
    tiny->addSourceTexture(small, 0xFFFF);
    EXPECT_EQ(tiny->symbolData[33].pQuad, small->skins[0]);
    EXPECT_EQ(tiny->symbolData[34].pQuad, small->skins[1]);
    // Symbols 33 and 34 include no capital letter, so nothing has set this height.
    EXPECT_EQ(tiny->capitalHeight, 0);
}

TEST_F(Fonts, LoadingFaults) {
    FontQuad* font = newFont();
    Texture* three = newTexture(3, mainShape);
    // EXPECT_EXIT runs its statement in a child process, so the font here stays empty for the
    // checks below. Three skins from 1022 would need symbols 1022, 1023 and 1024, and the table
    // ends at 1023.
    EXPECT_EXIT(font->addSourceTexture(three, 1022), testing::ExitedWithCode(255), "nextSymbolToLoad<NUMSYMBOLS");
    // The cache copies glyph texels in image pixels: larger images are refused.
    auto* big = new Texture(300, 100);
    textures.emplace_back(big);
    // The texture is registered under a name because the expected message quotes it.
    engine->pResourceManager->addResource("bigFontTex", big);
    EXPECT_EXIT(font->addSourceTexture(big, 0), testing::ExitedWithCode(255), "Font texture 'bigFontTex' is 300x100");
    // This font holds no glyphs, so symbol 32 has no quad to lend as an accent and the assertion
    // on the accent stops the call.
    EXPECT_EXIT(font->setCompositeChar(200, 'E', 32, COMPOSITE_AUTO), testing::ExitedWithCode(255),
                "symbolData\\[c\\].pAccentQuad!=NULL");
}

TEST_F(Fonts, MeasuringWithGlyphs) {
    FontQuad* font = mainFont();
    font->spaceWidth = 4;
    // 'A' is 4 wide, 'B' 5, each advancing one more; the space 4 + 0.
    TextExtent e = font->measureText("AB", nullptr);
    EXPECT_EQ(e.width, 11);
    // The height is that of the tallest glyph in the text, not the line height: 8 here, and 15
    // once 'Q' is present.
    EXPECT_EQ(e.height, 8);
    e = font->measureText("A Q", nullptr);
    EXPECT_EQ(e.width, 5 + 4 + 6);
    EXPECT_EQ(e.height, 15);
    // The limit goes in and the position of the symbol that passed it comes out. 'A' needs 5 and
    // only 4 are allowed, so nothing is counted and the position is 0. The height is still 8,
    // since the refused symbol has already been counted in it.
    int max = 4;
    e = font->measureText("AB", &max);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(e.height, 8);
}

TEST_F(Fonts, CompositePlacement) {
    FontQuad* font = mainFont();
    // Small letters use the lower drop and capitals the upper one. Both must be set before
    // setupCharacterSet(), which works them into the stored offsets.
    font->lowerAccentDrop = 3;
    font->upperAccentDrop = 0;
    font->setupCharacterSet();
    const FontSymbol& e = font->symbolData[233];
    EXPECT_EQ(e.pQuad, font->symbolData['e'].pQuad);
    EXPECT_EQ(e.pAccentQuad, font->symbolData[180].pQuad);
    // (4 + 1 - 3) / 2 across; 1 + 5 - drop up.
    EXPECT_EQ(e.accentOffsetX, 1);
    EXPECT_EQ(e.accentOffsetY, 3);
    // A capital, so the upper drop of 0 applies: 1 + 5 - 0.
    EXPECT_EQ(font->symbolData[201].accentOffsetY, 6);
    // The cedilla belongs below the letter and is not raised at all.
    EXPECT_EQ(font->symbolData[199].accentOffsetY, 0);
    EXPECT_EQ(font->symbolData[199].pAccentQuad, font->symbolData[184].pQuad);
    // The dotless i of the textures counts as a small letter.
    EXPECT_EQ(font->symbolData[237].pQuad, font->symbolData[127].pQuad);
    EXPECT_EQ(font->symbolData[237].accentOffsetY, 3);
    EXPECT_EQ(font->symbolData[255].pQuad, font->symbolData['y'].pQuad);
    // A composite takes the advance of its base letter, so an accent does not push the following
    // text along.
    EXPECT_EQ(e.advance, font->symbolData['e'].advance);
}

// The single language's code page picks the composite set; with several
// languages the set is always code page 1252's.
TEST_F(Fonts, CodePageOfTheSingleLanguageChoosesTheCompositeSet) {
    // The strings lie language after language, STRING_MAX for each, so one string is found at
    // language * STRING_MAX + index.
    std::vector<const char*> table(static_cast<std::size_t>(LANGUAGE_MAX) * STRING_MAX, "");
    table[static_cast<std::size_t>(LANGUAGE_GERMAN) * STRING_MAX + toIndex(StringId::LANGUAGECODEPAGE)] = "1250";
    engine->pLanguage = new Language(table.data());
    struct Case {
        bool bMultilanguage;
        int singleLanguage;
        bool b1250;
    } cases[] = {{false, LANGUAGE_GERMAN, true}, {true, LANGUAGE_GERMAN, false}, {false, LANGUAGE_ENGLISH, false}};
    for (const Case& c : cases) {
        engine->bMultilanguage = c.bMultilanguage;
        engine->singleLanguage = c.singleLanguage;
        // A fresh font for each case, since composites set up for one code page would otherwise
        // remain in the table for the next.
        FontQuad* font = mainFont();
        font->setupCharacterSet();
        // 165 (A with ogonek) and 175 (Z with dot above) exist only in 1250;
        // 192 (A grave) only in 1252.
        EXPECT_EQ(font->symbolData[165].pAccentQuad != nullptr, c.b1250) << c.singleLanguage;
        EXPECT_EQ(font->symbolData[192].pAccentQuad != nullptr, !c.b1250) << c.singleLanguage;
        if (c.b1250) {
            EXPECT_EQ(font->symbolData[165].accentOffsetY, 0);
            // In 1250 the glyph loaded at 255 is itself the dot above and serves as the accent; in
            // 1252 the same slot becomes a composite built on 'y'.
            EXPECT_EQ(font->symbolData[175].pAccentQuad, font->symbolData[255].pQuad);
            EXPECT_EQ(font->symbolData[175].pQuad, font->symbolData['Z'].pQuad);
        }
    }
    // Deleted while the table it was built from is still alive, and cleared so that the fixture's
    // teardown finds no dangling pointer.
    delete engine->pLanguage;
    engine->pLanguage = nullptr;
}

TEST_F(Fonts, CachedStringMatchesGlyphByGlyph) {
    FontQuad* font = mainFont();
    const std::string text = "Hello, World! 0123";
    // Text of 256 or more would be split, and no single entry would then hold the whole string.
    ASSERT_LT(font->measureText(text, nullptr).width, 256);
    auto direct = frame([&] { font->print(-100, 50, 0, 0xFFFFFFFFu, FONT_NO_CACHE, text); });
    // Checked between the two frames: it proves that the first image really came from the uncached
    // path.
    EXPECT_EQ(font->cacheEntries.first, nullptr);
    auto cached = frame([&] { font->print(-100, 50, 0, 0xFFFFFFFFu, 0, text); });
    ASSERT_NE(font->cacheEntries.first, nullptr);
    EXPECT_EQ(static_cast<FontQuadCacheEntry*>(font->cacheEntries.first)->text, text);
    EXPECT_TRUE(samePixels(*direct, *cached));
    InkBox box = inkBox(direct.get());
    // 320 - 100 across and 240 - 50 down.
    EXPECT_EQ(box.left, 220);
    EXPECT_EQ(box.top, 190);
    // A glyph's own colour at its top-left corner.
    EXPECT_EQ(rgbAt(*direct, 220, 190), glyphColour('H') & 0xFFFFFFu);
    // A tall glyph's line height of 15 gives 16 strips per cache texture.
    EXPECT_EQ(countChildren(font->cacheEntries), 16);
    EXPECT_NE(logText().find("FontQuad::createCacheTexture(): Creating new cache texture (16 cache entries)."),
              std::string::npos);
}

TEST_F(Fonts, ShortStringsAndDisabledCachesDrawGlyphByGlyph) {
    FontQuad* font = mainFont();
    // Three letters are too short for the cache, four are enough. The switches below are therefore
    // tried with "abcd", so that length cannot be the reason for an empty list.
    frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, "abc"); });
    EXPECT_EQ(font->cacheTextures.first, nullptr);
    graphics->bEnableFontCache = false;
    frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, "abcd"); });
    EXPECT_EQ(font->cacheTextures.first, nullptr);
    graphics->bEnableFontCache = true;
    font->bUseCache = false;
    frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, "abcd"); });
    EXPECT_EQ(font->cacheTextures.first, nullptr);
    font->bUseCache = true;
    // This must come last, because a cache texture once made stays in the list. It also shows that
    // the two switches, and nothing else, kept "abcd" out before.
    frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, "abcd"); });
    EXPECT_NE(font->cacheTextures.first, nullptr);
}

TEST_F(Fonts, AlignmentFlagsMoveTheStartPoint) {
    FontQuad* font = mainFont();
    // "AB": 11 wide (ink 10), 8 high; line height 15, capitals 8. The print
    // position (0, 0) is pixel (320, 240).
    struct Case {
        int flags;
        // The measured width of 11 counts, with its trailing gap: right 320 - 11 = 309, centred
        // 320 - 5 = 315 with the half rounded down, and both flags together 320 - 11 - 5 = 304.
        int left;
        int top;
    } cases[] = {
        {0, 320, 240},
        {FONT_ALIGN_LEFT, 320, 240},
        {FONT_ALIGN_RIGHT, 309, 240},
        {FONT_ALIGN_CENTER, 315, 240},
        {FONT_ALIGN_RIGHT | FONT_ALIGN_CENTER, 304, 240},
        {FONT_ALIGN_VCENTER, 320, 233},
        {FONT_ALIGN_TOP_ON_POINT, 320, 225},
        {FONT_ALIGN_CAPITALS, 320, 232},
        {FONT_ALIGN_VCENTER | FONT_ALIGN_CENTER, 315, 233},
    };
    for (const Case& c : cases) {
        auto image = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, c.flags | FONT_NO_CACHE, "AB"); });
        InkBox box = inkBox(image.get());
        EXPECT_EQ(box.left, c.left) << c.flags;
        EXPECT_EQ(box.top, c.top) << c.flags;
        EXPECT_EQ(box.right - box.left, 10) << c.flags;
        EXPECT_EQ(box.bottom - box.top, 8) << c.flags;
    }
}

TEST_F(Fonts, ShadowIsDrawnFirstAtItsOffsetOnlyWhenEnabled) {
    FontQuad* font = mainFont();
    auto plain = frame([&] { font->printAt(0, 0, 0, 0xFFFFFFFFu, FONT_NO_CACHE, "AB", 3, -2, 0, 0xFF0000FFu); });
    InkBox p = inkBox(plain.get());
    EXPECT_EQ(p.left, 320);
    // A shadow 3 to the right would have stretched the ink to 333.
    EXPECT_EQ(p.right, 330);

    graphics->bTextShadow = true;
    // Four letters, so both the shadow and the text go through the string cache here.
    auto shadowed = frame([&] { font->printAt(0, 0, 0, 0xFFFFFFFFu, 0, "ABCD", 3, -2, 0, 0xFF0000FFu); });
    auto textOnly = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, "ABCD"); });
    InkBox s = inkBox(shadowed.get());
    InkBox t = inkBox(textOnly.get());
    EXPECT_EQ(s.left, t.left);
    EXPECT_EQ(s.top, t.top);
    EXPECT_EQ(s.right, t.right + 3);
    // The y offset of -2 points down, which is a higher row in the image.
    EXPECT_EQ(s.bottom, t.bottom + 2);
    // Beyond the text's bottom-right corner only the shadow shows, in blue
    // times the glyph; over the text the text covers it.
    std::uint32_t corner = rgbAt(*shadowed, s.right - 1, s.bottom - 1);
    EXPECT_EQ(corner & 0xFFFF00u, 0u);
    EXPECT_NE(corner, 0u);
    EXPECT_EQ(rgbAt(*shadowed, t.left, t.top), glyphColour('A') & 0xFFFFFFu);
    // The position and colour of a given renderable are restored.
    Renderable r;
    r.setPosition(10, 20, 0);
    r.color = 0xFFFFFFFFu;
    // Shadows are still switched on, so this call takes the path that changes the renderable; with
    // them off the checks below would prove nothing.
    frame([&] { font->printShadowed(&r, 0, "AB", 3, -2, 0, 0xFF0000FFu); });
    EXPECT_EQ(r.position.x, 10);
    EXPECT_EQ(r.position.y, 20);
    EXPECT_EQ(r.color.argb, 0xFFFFFFFFu);
}

TEST_F(Fonts, AccentedCompositeIsDrawnOverItsBase) {
    FontQuad* font = mainFont();
    font->lowerAccentDrop = 3;
    font->setupCharacterSet();
    // A hex escape swallows every hex digit after it; 't' and 's' are none, so each escape stays
    // one byte. The four symbols are enough for the cache.
    const std::string text = "\xE9t\xE9s";
    auto direct = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, FONT_NO_CACHE, text); });
    auto cached = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, text); });
    EXPECT_NE(font->cacheEntries.first, nullptr);
    // The accent rises 3 pixels above the top of the letters, so the cached strip has to keep ink
    // from above the text's own top as well.
    EXPECT_TRUE(samePixels(*direct, *cached));
    // The acute's top-left at (1, 3) from the 'e', whose top-left is (320, 240).
    EXPECT_EQ(rgbAt(*direct, 321, 237), glyphColour(180) & 0xFFFFFFu);
    EXPECT_EQ(rgbAt(*direct, 320, 240), glyphColour('e') & 0xFFFFFFu);
    EXPECT_EQ(inkBox(direct.get()).top, 237);
}

TEST_F(Fonts, WideStringsAreSplitIntoCachedHalves) {
    FontQuad* font = mainFont();
    struct Case {
        std::string text;
        // The part left of the split; the tail is the rest of the text. In the second case the
        // middle, byte 30 of 60, is above 127 and so is byte 29, so the split stops at byte 28,
        // whose 'A' begins the tail.
        std::string head;
    } cases[] = {
        // 60 letters of 5: 300 wide, split in the middle.
        {std::string(30, 'A') + std::string(30, 'E'), std::string(30, 'A')},
        // A letter above 127 in the middle moves the split left of it.
        {std::string(29, 'A') + "\xE9\xE9" + std::string(29, 'E'), std::string(28, 'A')},
    };
    for (const Case& c : cases) {
        ASSERT_GE(font->measureText(c.text, nullptr).width, 256);
        auto direct = frame([&] { font->print(-150, 0, 0, 0xFFFFFFFFu, FONT_NO_CACHE, c.text); });
        auto split = frame([&] { font->print(-150, 0, 0, 0xFFFFFFFFu, 0, c.text); });
        EXPECT_TRUE(samePixels(*direct, *split));
        EXPECT_EQ(inkBox(split.get()).left, 170);
        std::vector<std::string> texts;
        // Entries of the earlier case are still in the list, so the halves are looked up by their
        // text and not by position or count.
        for (BasicLink* l = font->cacheEntries.first; l; l = l->next)
            if (!static_cast<FontQuadCacheEntry*>(l)->text.empty())
                texts.push_back(static_cast<FontQuadCacheEntry*>(l)->text);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.head), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text.substr(c.head.size())), texts.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), c.text), texts.end());
    }
    // Exactly 256 wide is split too.
    std::string exact = std::string(50, 'A') + "Q";
    // 50 letters of 5 and a 'Q' of 6. This fixes the limit as exclusive: 255 is the widest text
    // kept in one piece.
    ASSERT_EQ(font->measureText(exact, nullptr).width, 256);
    frame([&] { font->print(-150, 0, 0, 0xFFFFFFFFu, 0, exact); });
    for (BasicLink* l = font->cacheEntries.first; l; l = l->next)
        EXPECT_NE(static_cast<FontQuadCacheEntry*>(l)->text, exact);
}

// Names read from files may hold broken escapes; they draw as empty space.
TEST_F(Fonts, BrokenEscapesDrawAsMissingGlyphs) {
    FontQuad* font = mainFont();
    font->spaceWidth = 4;
    // The literal is broken before the last "AB" because 'A' and 'B' are hex digits and would be
    // read as part of the escape.
    for (const std::string& text : {std::string("AB\x1F"), std::string("AB\x1F\x7F\x7F" "AB"),
                                    std::string("\x1F\x01"), std::string("ABCD\x1F")}) {
        auto direct = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, FONT_NO_CACHE, text); });
        // Only the strings of 7 and 5 bytes are long enough for the cache; the two shorter ones
        // are drawn glyph by glyph both times.
        auto cached = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, text); });
        EXPECT_TRUE(samePixels(*direct, *cached)) << testing::PrintToString(text);
    }
    auto image = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, std::string("AB\x1F\x7F\x7F" "AB")); });
    InkBox box = inkBox(image.get());
    EXPECT_EQ(box.left, 320);
    // "AB" with its gaps takes 11, the whole broken escape one space of 4, and the last "AB" 10 of
    // ink without its trailing gap, which ends at 345.
    EXPECT_EQ(box.right, 320 + 11 + 4 + 10);
}
