/*
 * Draws text from glyph quads cut out of font textures. Textures are added first, then
 * setupCharacterSet builds accented letters from the loaded glyphs. Text is read through getSymbol
 * both when measuring and when drawing, so widths and pen positions agree. renderString aligns a
 * string and draws it glyph by glyph or from the cache, whose entries are strips of 256 x 256
 * textures that are reused once their text has not been drawn for a while; strings too wide for a
 * strip are halved.
 */
#include "engine/media/text/FontQuad.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/CompositeCharactersCp1250.h"
#include "engine/media/text/CompositeCharactersCp1252.h"
#include "engine/media/text/FontQuadCacheEntry.h"
#include "localisation/Language.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

QEL_REGISTER_CLASS(FontQuad, QelBase, nullptr)

namespace {

const char* const SECTION = "FontQuad";

// Strings shorter than this always draw glyph by glyph.
constexpr std::size_t MIN_CACHED_LENGTH = 4;
// Strings at least this wide are split into halves.
constexpr int CACHE_WIDTH = 256;
// The largest font image the cache can copy from.
constexpr int MAX_FONT_IMAGE = 256;

bool cacheEnabled() { return qel && qel->pQelGraphics && qel->pQelGraphics->bEnableFontCache; }

} // namespace

// Without a configuration cacheTTLframes keeps its initial value.
FontQuad::FontQuad() {
    if (qel && qel->pConfig)
        cacheTTLframes = qel->pConfig->getRangedInt(SECTION, "cacheTTLframes");
}

FontQuad::~FontQuad() {
    int textures = 0, entries = 0;
    for (BasicLink* l = cacheTextures.first; l; l = l->next)
        ++textures;
    for (BasicLink* l = cacheEntries.first; l; l = l->next)
        ++entries;
    logEvent("FontQuad::~FontQuad", format("Cache usage: %d textures (%d entries).", textures, entries));
    if (qel && !qel->bDebugLocked) {
        for (BasicLink* l = cacheEntries.first; l; l = l->next)
            logEvent("FontQuad::~FontQuad",
                     format("Contents: %s", static_cast<FontQuadCacheEntry*>(l)->text.c_str()));
    }
    // The entries were made on the cache textures, so they are deleted before them.
    cacheEntries.deleteChildren();
    cacheTextures.deleteChildren();
}

// Gives the skins of a texture to consecutive symbols. With 0xFFFF the numbering goes on where the
// previous texture stopped, so the order of the calls matters.
void FontQuad::addSourceTexture(Texture* texture, std::uint16_t firstSymbol) {
    if (texture->imageWidth > MAX_FONT_IMAGE || texture->imageHeight > MAX_FONT_IMAGE ||
        texture->scaleFactor != 1) {
        std::string name = qel && qel->pResourceManager ? qel->pResourceManager->getName(texture) : std::string();
        QEL_ERROR(format("Font texture '%s' is %dx%d; font textures may be at most %dx%d.",
                         name.empty() ? "(unnamed)" : name.c_str(), texture->imageWidth, texture->imageHeight,
                         MAX_FONT_IMAGE, MAX_FONT_IMAGE),
                  "FontQuad::addSourceTexture");
    }
    if (firstSymbol != 0xFFFF)
        nextSymbolToLoad = firstSymbol;
    for (Skin* skin : texture->skins) {
        std::uint16_t c = nextSymbolToLoad;
        // The space uses up its skin but gets no quad, so its width comes from spaceWidth.
        // Starting at 31, three skins serve 31, nothing and 33.
        if (c != 32) {
            QEL_ASSERT(nextSymbolToLoad<NUMSYMBOLS, "FontQuad::addSourceTexture");
            auto* quad = dynamic_cast<Quad*>(skin);
            QEL_ASSERT(quad!=NULL, "FontQuad::addSourceTexture");
            FontSymbol& s = symbolData[c];
            s.pQuad = quad;
            // The advance is the gap added after the glyph; symbolWidth adds it to the quad's
            // width.
            s.advance = glyphSpacing;
            quad->origin = D3DXVECTOR3{-0.5f * quad->width, 0.5f * quad->height, 0.0f};
        }
        ++nextSymbolToLoad;
    }
    calcMetrics();
}

// lineHeight is the tallest glyph of all textures so far. createCacheTexture cuts its strips by
// it, so the textures must all be added before text is cached.
void FontQuad::calcMetrics() {
    int tallest = 0;
    for (int c = 0; c < NUMSYMBOLS; ++c)
        if (symbolData[c].pQuad)
            tallest = std::max(tallest, static_cast<int>(symbolData[c].pQuad->height));
    lineHeight = tallest;
    // The first of these that has a glyph sets the height; with none of them the old value stays.
    for (int c : {'A', 'a', '0'}) {
        if (symbolData[c].pQuad) {
            capitalHeight = static_cast<int>(symbolData[c].pQuad->height);
            break;
        }
    }
}

// Takes the base's quad and the accent's quad as they are now, so both glyphs must be loaded
// before and a later change to the base does not reach the composed letter.
void FontQuad::setCompositeChar(std::uint16_t c, std::uint16_t base, std::uint16_t accent, int offsetY) {
    QEL_ASSERT(c<NUMSYMBOLS, "FontQuad::setCompositeChar");
    FontSymbol& s = symbolData[c];
    const FontSymbol& b = at(base);
    s.pQuad = b.pQuad;
    s.pAccentQuad = at(accent).pQuad;
    QEL_ASSERT(symbolData[c].pAccentQuad!=NULL, "FontQuad::setCompositeChar");
    // A base without a glyph composes over an empty space of spaceWidth.
    float baseWidth = b.pQuad ? b.pQuad->width : static_cast<float>(spaceWidth);
    // Centres the accent over the base: a base 10 wide and an accent 4 wide give (10 + 1 - 4) *
    // 0.5 = 3.5, cut to 3.
    s.accentOffsetX = static_cast<int>((baseWidth + 1.0f - s.pAccentQuad->width) * 0.5f);
    if (offsetY != COMPOSITE_AUTO) {
        s.accentOffsetY = offsetY;
    } else {
        // Symbol 127, the dotless i, is a lower-case base although it lies outside a to z.
        bool bLower = (base >= 'a' && base <= 'z') || base == 127;
        int drop = bLower ? lowerAccentDrop : upperAccentDrop;
        // An accent 6 high with a drop of 4 gets an offset of 1 + 6 - 4 = 3.
        s.accentOffsetY = static_cast<int>(1.0f + s.pAccentQuad->height - static_cast<float>(drop));
    }
    // With the base's quad and advance the composed letter is as wide as its base, so accents
    // never change the width of a text.
    s.advance = b.advance;
}

// Code page 1250 is chosen only for a single-language program whose language row names it;
// anything else, a missing language or a row out of range included, gets 1252. Run it after the
// glyph textures are added, since an accent without a quad fails the assertion.
void FontQuad::setupCharacterSet() {
    bool b1250 = false;
    if (qel && !qel->bMultilanguage && qel->pLanguage) {
        int row = qel->singleLanguage;
        if (row >= 0 && row < LANGUAGE_MAX) {
            const char* codePage = qel->pLanguage->texts[row][toIndex(StringId::LANGUAGECODEPAGE)];
            b1250 = codePage && std::strcmp(codePage, "1250") == 0;
        }
    }
    const std::span<const CompositeCharacter> table =
        b1250 ? std::span<const CompositeCharacter>(compositeCharactersCp1250) : compositeCharactersCp1252;
    for (const CompositeCharacter& k : table)
        setCompositeChar(k.symbol, k.base, k.accent, k.offset);
}

// Reads the symbol at pos and leaves pos on its last byte, so that the ++pos of the calling loop
// lands on the next symbol. A position outside the text gives MISSING_SYMBOL and does not move.
std::uint16_t FontQuad::getSymbol(const std::string& text, int& pos) const {
    int length = static_cast<int>(text.size());
    if (pos < 0 || pos >= length)
        return MISSING_SYMBOL;
    auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(pos)]);
    if (byte != FONT_ESCAPE)
        return byte;
    // An escape cut short at the end of the text swallows the remaining bytes, so its parameter
    // byte is not drawn as a letter.
    if (pos + 2 >= length) {
        pos = length - 1;
        return MISSING_SYMBOL;
    }
    auto h = static_cast<unsigned char>(text[static_cast<std::size_t>(pos) + 1]);
    auto l = static_cast<unsigned char>(text[static_cast<std::size_t>(pos) + 2]);
    pos += 2;
    // Each parameter byte gives its low seven bits: 0x81 and 0x85 make 256 + 1 * 128 + 5 = 389.
    int symbol = 256 + (h & 0x7F) * 128 + (l & 0x7F);
    return symbol < NUMSYMBOLS ? static_cast<std::uint16_t>(symbol) : MISSING_SYMBOL;
}

// Symbols without a quad, such as the space, are spaceWidth wide.
int FontQuad::symbolWidth(std::uint16_t symbol) const {
    const FontSymbol& s = at(symbol);
    return (s.pQuad ? static_cast<int>(s.pQuad->width) : spaceWidth) + s.advance;
}

int FontQuad::symbolHeight(std::uint16_t symbol) const {
    const FontSymbol& s = at(symbol);
    return s.pQuad ? static_cast<int>(s.pQuad->height) : 0;
}

// With maxWidth the sum stops at the first symbol that passes the limit. For one-byte symbols 8
// wide and a limit of 20, the third makes 24, so the width goes back to 16 and *maxWidth changes
// from the pixel limit to 2, the number of bytes that fit. When everything fits it keeps the
// limit.
TextExtent FontQuad::measureText(const std::string& text, int* maxWidth) {
    TextExtent e;
    int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length; ++pos) {
        std::uint16_t symbol = getSymbol(text, pos);
        int w = symbolWidth(symbol);
        e.width += w;
        e.height = std::max(e.height, symbolHeight(symbol));
        if (maxWidth && e.width > *maxWidth) {
            *maxWidth = pos;
            e.width -= w;
            return e;
        }
    }
    return e;
}

// Adds up the pieces between colour markers; a marker and the eight characters of its colour code
// have no width.
TextExtent FontQuad::measureRichText(const std::string& text) {
    TextExtent e;
    std::string rest = text;
    for (;;) {
        std::size_t marker = rest.find(static_cast<char>(FONT_COLOR_MARKER));
        if (marker == std::string::npos && rest.empty())
            break;
        std::string segment = rest.substr(0, marker);
        rest = marker == std::string::npos ? std::string() : rest.substr(marker + 1);
        TextExtent part = measureText(segment, nullptr);
        e.width += part.width;
        e.height = std::max(e.height, part.height);
        // A colour code cut short at the end of the text is dropped whole.
        if (marker != std::string::npos)
            rest.erase(0, std::min<std::size_t>(8, rest.size()));
    }
    return e;
}

// Walks from the start, because a parameter byte of an escape cannot be told from a letter when
// met alone. In a letter, a three-byte escape and a letter, want = 3 falls inside the escape and
// gives 1.
int FontQuad::symbolBoundaryAtOrBefore(const std::string& text, int want) const {
    int boundary = 0;
    int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length && pos <= want; ++pos) {
        boundary = pos;
        (void)getSymbol(text, pos);
    }
    return want >= length ? length : boundary;
}

void FontQuad::drawGlyphs(Renderable& t, const std::string& text, float x, float y, float z) {
    // The accents are placed relative to t, and the loop below gives t a new position for each
    // glyph, so they are drawn first.
    renderAccents(&t, text);
    float pen = x;
    int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length; ++pos) {
        std::uint16_t symbol = getSymbol(text, pos);
        const FontSymbol& s = at(symbol);
        if (s.pQuad) {
            D3DXVECTOR3 p{pen, y, z};
            t.set(s.pQuad, &p, nullptr, nullptr);
            t.render();
        }
        pen += static_cast<float>(symbolWidth(symbol));
    }
}

// The alignment flags add up into one offset, applied as the position of t on top of the target's
// transform. The target itself is not changed.
void FontQuad::renderString(Renderable* target, int flags, const std::string& text) {
    TextExtent e = measureText(text, nullptr);
    int sx = 0, sy = 0;
    if (flags & FONT_ALIGN_RIGHT)
        sx = -e.width;
    if (flags & FONT_ALIGN_CENTER)
        sx -= e.width / 2;
    if (flags & FONT_ALIGN_VCENTER)
        sy = lineHeight / 2;
    if (flags & FONT_ALIGN_TOP_ON_POINT)
        sy += lineHeight;
    if (flags & FONT_ALIGN_CAPITALS)
        sy += capitalHeight;
    float x = static_cast<float>(sx), y = static_cast<float>(sy), z = 0.0f;

    Renderable t;
    t.bSkipVisibility = true;
    t.setPostXform(target->xform);
    t.color = target->color;
    t.setPosition(x, y, z);

    // The length counts bytes, so one escape already makes three of the four needed.
    bool bUncached = !bUseCache || !cacheEnabled() || (flags & FONT_NO_CACHE) || text.size() < MIN_CACHED_LENGTH ||
                     !cacheFitsLine();
    if (bUncached) {
        drawGlyphs(t, text, x, y, z);
        return;
    }
    if (e.width < CACHE_WIDTH) {
        // Accents are drawn separately on the cached path too, on top of what the entry supplies.
        renderAccents(&t, text);
        if (FontQuadCacheEntry* entry = getCacheEntry(text))
            entry->draw(&t);
        else
            drawGlyphs(t, text, x, y, z);
        return;
    }

    int length = static_cast<int>(text.size());
    int i = length / 2;
    // Looks backwards from the middle for an escape or a plain ASCII byte to split before. If
    // there is none, the middle itself is taken and then moved to a symbol boundary.
    while (i >= 0) {
        auto b = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if (b == FONT_ESCAPE || b < 0x80)
            break;
        --i;
    }
    if (i <= 0)
        i = length / 2;
    // Never split inside an escape; a string that cannot be split (one wide
    // symbol) draws glyph by glyph instead of splitting forever.
    i = symbolBoundaryAtOrBefore(text, i);
    if (i <= 0 || i >= length) {
        drawGlyphs(t, text, x, y, z);
        return;
    }
    std::string head = text.substr(0, static_cast<std::size_t>(i));
    std::string tail = text.substr(static_cast<std::size_t>(i));
    // The alignment is already in the position of t, so both halves are drawn left-aligned. Each
    // is shorter than the whole and is measured anew, so one that is still too wide is split
    // again.
    renderString(&t, FONT_ALIGN_LEFT, head);
    TextExtent headExtent = measureText(head, nullptr);
    t.setPosition(x + static_cast<float>(headExtent.width), y, z);
    renderString(&t, FONT_ALIGN_LEFT, tail);
}

void FontQuad::renderAccents(Renderable* target, const std::string& text) {
    Renderable a;
    a.bSkipVisibility = true;
    a.setPostXform(target->xform);
    a.color = target->color;
    // The pen counts from 0 because the target's transform already holds the start of the string.
    // It moves by symbolWidth, as the pen in drawGlyphs does, so accents stay over their bases.
    int pen = 0;
    int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length; ++pos) {
        std::uint16_t symbol = getSymbol(text, pos);
        const FontSymbol& s = at(symbol);
        if (s.pAccentQuad) {
            D3DXVECTOR3 p{static_cast<float>(pen + s.accentOffsetX), static_cast<float>(s.accentOffsetY), 0.0f};
            a.set(s.pAccentQuad, &p, nullptr, nullptr);
            a.render();
        }
        pen += symbolWidth(symbol);
    }
}

void FontQuad::print(float x, float y, float z, UColor color, int flags, const std::string& text) {
    Renderable r;
    r.setPosition(x, y, z);
    r.color = color;
    renderString(&r, flags, text);
}

void FontQuad::printAt(float x, float y, float z, UColor color, int flags, const std::string& text, float shadowX,
                       float shadowY, float shadowZ, UColor shadowColor) {
    Renderable r;
    r.setPosition(x, y, z);
    r.color = color;
    printShadowed(&r, flags, text, shadowX, shadowY, shadowZ, shadowColor);
}

void FontQuad::printShadowed(Renderable* target, int flags, const std::string& text, float shadowX, float shadowY,
                             float shadowZ, UColor shadowColor) {
    // The shadow is drawn first so that the text covers it. The target's position and colour are
    // then put back, for the text itself and for the caller.
    if (qel && qel->pQelGraphics && qel->pQelGraphics->bTextShadow) {
        D3DXVECTOR3 savedPosition = target->position;
        UColor savedColor = target->color;
        target->setPosition(savedPosition.x + shadowX, savedPosition.y + shadowY, savedPosition.z + shadowZ);
        target->color = shadowColor;
        renderString(target, flags, text);
        target->setPosition(savedPosition.x, savedPosition.y, savedPosition.z);
        target->color = savedColor;
    }
    renderString(target, flags, text);
}

FontQuadCacheEntry* FontQuad::createCacheTexture() {
    auto* texture = new Texture(256, 256);
    cacheTextures.append(texture);
    // Each strip is one row higher than a line. A lineHeight of 20 gives strips of 21 rows and 256
    // / 21 = 12 entries, the last on rows 231 to 252.
    int h = lineHeight + 1;
    int n = 256 / h;
    logEvent("FontQuad::createCacheTexture", format("Creating new cache texture (%d cache entries).", n));
    texture->clear(nullptr, bWhiteCacheBackground);
    FontQuadCacheEntry* firstEntry = nullptr;
    for (int e = 0; e < n; ++e) {
        auto* entry = new FontQuadCacheEntry(this, texture, 0, e * h, (e + 1) * h, 256);
        cacheEntries.append(entry);
        if (!firstEntry)
            firstEntry = entry;
    }
    // The first of the new entries goes straight to the caller; the others wait in the list for
    // getFreeCacheEntry.
    return firstEntry;
}

FontQuadCacheEntry* FontQuad::getFreeCacheEntry() {
    int frame = qel ? qel->frameCount : 0;
    for (BasicLink* l = cacheEntries.first; l; l = l->next) {
        auto* entry = static_cast<FontQuadCacheEntry*>(l);
        // An entry last used in frame 100 with a time of 10 frames is free from frame 111. Text
        // drawn more recently is never pushed out; when no entry is free, another texture is made.
        if (frame > entry->lastUsedFrame + cacheTTLframes)
            return entry;
    }
    return createCacheTexture();
}

// Entries are matched by text alone, so a shadow and its text share one. On a miss the entry is
// filled anew and its former text is no longer found.
FontQuadCacheEntry* FontQuad::getCacheEntry(const std::string& text) {
    for (BasicLink* l = cacheEntries.first; l; l = l->next) {
        auto* entry = static_cast<FontQuadCacheEntry*>(l);
        if (entry->text == text)
            return entry;
    }
    FontQuadCacheEntry* entry = getFreeCacheEntry();
    if (entry)
        entry->fillCache(text);
    return entry;
}
