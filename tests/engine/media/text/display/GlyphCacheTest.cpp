// The glyph cache's entries: lookup, time-to-live, new cache textures, what
// a fill covers, and lines too tall for a strip.
#include "FontTestSupport.h"

#include "engine/media/text/FontQuadCacheEntry.h"

#include <string>

using namespace fonttest;

namespace {

// Fonts of tall letters, for few strips per cache texture.
class GlyphCache : public DisplayFixture {
protected:
    FontQuad* tallFont(int height) {
        FontQuad* font = newFont();
        // Letters from 'a'; a single row of cells when they are very tall.
        int count = height > 240 ? 20 : 26;
        font->addSourceTexture(newTexture(count, [height](int i) { return GlyphShape{2 + i % 3, height}; }), 'a');
        return font;
    }
    FontQuadCacheEntry* drawIn(FontQuad* font, int frameNumber, const std::string& text) {
        engine->frameCount = frameNumber;
        frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, text); });
        for (BasicLink* l = font->cacheEntries.first; l; l = l->next)
            if (static_cast<FontQuadCacheEntry*>(l)->text == text)
                return static_cast<FontQuadCacheEntry*>(l);
        return nullptr;
    }
};

} // namespace

TEST_F(GlyphCache, EntriesAreReservedForTheirTimeToLiveThenReused) {
    FontQuad* font = tallFont(127);
    ASSERT_EQ(font->cacheTTLframes, 2);
    FontQuadCacheEntry* first = drawIn(font, 10, "abcd");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lastUsedFrame, 10);
    EXPECT_EQ(countChildren(font->cacheTextures), 1);
    EXPECT_EQ(countChildren(font->cacheEntries), 2);
    EXPECT_NE(logText().find("Creating new cache texture (2 cache entries)."), std::string::npos);

    // Frames 11 and 12 may not take the entry drawn in frame 10.
    FontQuadCacheEntry* second = drawIn(font, 11, "efgh");
    EXPECT_NE(second, first);
    FontQuadCacheEntry* third = drawIn(font, 12, "ijkl");
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // Every entry was reserved: a second texture and its first entry.
    EXPECT_EQ(countChildren(font->cacheTextures), 2);
    EXPECT_EQ(countChildren(font->cacheEntries), 4);
    EXPECT_EQ(third, static_cast<FontQuadCacheEntry*>(font->cacheEntries.first->next->next));

    // From frame 13 the first entry is free again and is refilled.
    FontQuadCacheEntry* fourth = drawIn(font, 13, "mnop");
    EXPECT_EQ(fourth, first);
    EXPECT_EQ(first->text, "mnop");
    EXPECT_EQ(countChildren(font->cacheEntries), 4);
}

TEST_F(GlyphCache, RepeatedStringsReuseTheirEntryWhateverItsAge) {
    FontQuad* font = tallFont(127);
    FontQuadCacheEntry* entry = drawIn(font, 1, "abcd");
    ASSERT_NE(entry, nullptr);
    // Mark the strip: a refill would clear it.
    Texture* cacheTexture = entry->pQuad->getTexture();
    D3DLOCKED_RECT locked{};
    RECT marker{255, 0, 256, 1};
    ASSERT_EQ(cacheTexture->dxTexture->LockRect(0, &locked, &marker, 0), D3D_OK);
    *static_cast<std::uint32_t*>(locked.pBits) = 0xFF123456u;
    cacheTexture->dxTexture->UnlockRect(0);

    EXPECT_EQ(drawIn(font, 2, "abcd"), entry);
    EXPECT_EQ(drawIn(font, 50, "abcd"), entry);
    EXPECT_EQ(entry->lastUsedFrame, 50);
    ASSERT_EQ(cacheTexture->dxTexture->LockRect(0, &locked, &marker, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<std::uint32_t*>(locked.pBits), 0xFF123456u);
    cacheTexture->dxTexture->UnlockRect(0);
    EXPECT_EQ(countChildren(font->cacheEntries), 2);
}

TEST_F(GlyphCache, FillCoversTheGlyphsAndATrailingSpace) {
    FontQuad* font = tallFont(20);
    font->spaceWidth = 7;
    FontQuadCacheEntry* entry = drawIn(font, 1, "abc ");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(static_cast<int>(entry->pQuad->width), font->measureText("abc ", nullptr).width);
    EXPECT_EQ(static_cast<int>(entry->pQuad->height), 20);
    // 21-row strips: 12 entries; the second one starts at row 21.
    EXPECT_EQ(countChildren(font->cacheEntries), 12);
    auto* second = static_cast<FontQuadCacheEntry*>(font->cacheEntries.first->next);
    EXPECT_EQ(second->strip.top, 21);
    EXPECT_EQ(second->strip.bottom, 42);
    // A shorter string refills the strip without leftovers of the longer one.
    auto direct = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, FONT_NO_CACHE, "abab"); });
    engine->frameCount = 100;
    auto cached = frame([&] { font->print(0, 0, 0, 0xFFFFFFFFu, 0, "abab"); });
    EXPECT_EQ(entry->text, "abab");
    EXPECT_TRUE(samePixels(*direct, *cached));
}

TEST_F(GlyphCache, CacheTextureBackgroundFollowsTheFontsSetting) {
    for (bool bWhite : {false, true}) {
        FontQuad* font = tallFont(20);
        font->bWhiteCacheBackground = bWhite;
        FontQuadCacheEntry* entry = drawIn(font, 1, "abcd");
        ASSERT_NE(entry, nullptr);
        D3DLOCKED_RECT locked{};
        RECT spot{250, 100, 251, 101};
        Texture* t = entry->pQuad->getTexture();
        ASSERT_EQ(t->dxTexture->LockRect(0, &locked, &spot, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(*static_cast<std::uint32_t*>(locked.pBits), bWhite ? 0x00FFFFFFu : 0u);
        t->dxTexture->UnlockRect(0);
    }
}

TEST_F(GlyphCache, LinesTooTallForAStripDrawWithoutTheCache) {
    FontQuad* font = tallFont(255);
    EXPECT_EQ(font->lineHeight, 255);
    auto image = frame([&] { font->print(-100, 100, 0, 0xFFFFFFFFu, 0, "abcd"); });
    EXPECT_EQ(font->cacheTextures.first, nullptr);
    InkBox box = inkBox(image.get());
    EXPECT_EQ(box.left, 220);
    EXPECT_EQ(box.top, 140);
}

TEST_F(GlyphCache, DestructionReportsTheCache) {
    FontQuad* font = tallFont(127);
    drawIn(font, 1, "abcd");
    engine->bDebugLocked = false;
    fonts.clear();
    std::string log = logText();
    EXPECT_NE(log.find("FontQuad::~FontQuad(): Cache usage: 1 textures (2 entries)."), std::string::npos);
    EXPECT_NE(log.find("FontQuad::~FontQuad(): Contents: abcd"), std::string::npos);
}
