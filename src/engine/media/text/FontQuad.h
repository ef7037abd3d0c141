#pragma once
// A bitmap font: glyphs cut from font textures (each glyph a Quad skin of a
// texture), drawn through temporary renderables in the frame of the object
// that prints. Symbols 0 to 255 are the bytes of code-page-1252 text; 256 to
// NUMSYMBOLS - 1 are reached through the escape 0x1F h l, which decodes to
// 256 + (h & 0x7F) x 128 + (l & 0x7F). Accented letters the textures lack are
// composed from a base glyph and an accent glyph. Strings of 4 bytes or more
// narrower than 256 pixels are drawn as one quad from the font's glyph cache
// (FontQuadCacheEntry); wider ones are split into halves.
//
// Geometry: y points up; a glyph's origin is its top-left corner, so a line
// drawn at (x, y) extends downwards from y. A symbol advances the pen by its
// glyph's whole width (spaceWidth without a glyph) plus its adjustment.
//
// Text may come from files (player and high-score names): an escape cut
// short or decoding past the symbol table yields MISSING_SYMBOL, a slot that
// never has a glyph, so such text draws as empty space and is never read out
// of bounds.
//
// Calling order: create, set the fields, addSourceTexture once or more, then
// setupCharacterSet (and further setCompositeChar). The glyph quads belong to
// their textures, which must outlive the font; the font owns its cache
// textures and entries. Main thread only; drawing in the render pass.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"

#include <cstdint>
#include <string>

class FontQuadCacheEntry;
class Quad;
class Renderable;
class Texture;

constexpr int NUMSYMBOLS = 1024;
// What getSymbol yields for an escape that is cut short or points past the
// table: an extra slot after the table that never holds a glyph.
constexpr std::uint16_t MISSING_SYMBOL = NUMSYMBOLS;

// Print flags: the start point of a string relative to the print position.
constexpr int FONT_ALIGN_LEFT = 0x02;          // no effect on placement
constexpr int FONT_ALIGN_CENTER = 0x04;        // x -= width / 2
constexpr int FONT_ALIGN_RIGHT = 0x08;         // x = -width: the string ends at the point
constexpr int FONT_ALIGN_VCENTER = 0x10;       // y = lineHeight / 2
constexpr int FONT_ALIGN_TOP_ON_POINT = 0x20;  // y += lineHeight: the line sits on the point
constexpr int FONT_ALIGN_CAPITALS = 0x40;      // y += capitalHeight: capitals stand on the point
constexpr int FONT_NO_CACHE = 0x80;            // never through the glyph cache

// The escape byte of symbols above 255 and the colour marker of rich text
// (followed by an eight-character colour code).
constexpr unsigned char FONT_ESCAPE = 0x1F;
constexpr unsigned char FONT_COLOR_MARKER = 0x1E;

// setCompositeChar's request for automatic accent placement.
constexpr int COMPOSITE_AUTO = -999;

// One row of a composite table: symbol = base glyph + accent glyph.
struct CompositeCharacter {
    std::uint16_t symbol;
    std::uint16_t base;
    std::uint16_t accent;
    int offset;
};

struct FontSymbol {
    Quad* pQuad = nullptr;       // the glyph; null: none
    Quad* pAccentQuad = nullptr; // drawn over the glyph for composites
    int advance = 0;             // added to the glyph's width
    int accentOffsetX = 0;       // accent's top-left against the glyph's
    int accentOffsetY = 0;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

class FontQuad : public QelBase {
public:
    // Reads "cacheTTLframes" of section "FontQuad" (default 2).
    FontQuad();
    // Logs the cache usage, then destroys the cache entries and textures.
    ~FontQuad() override;
    const ClassInfo* getClassInfo() const override;

    // The texture's skins become glyphs in order from firstSymbol (0xFFFF:
    // from nextSymbolToLoad); the skin falling on symbol 32 is passed over.
    // Fatal when a glyph would go past the table, or when the texture's image
    // is larger than 256 x 256 (the cache copies texels in image pixels, so
    // halved or tiled font textures cannot be used).
    void addSourceTexture(Texture* texture, std::uint16_t firstSymbol);
    void calcMetrics();
    // Symbol c = base + accent; offsetY COMPOSITE_AUTO places the accent
    // automatically. The accent must have a glyph (fatal otherwise).
    void setCompositeChar(std::uint16_t c, std::uint16_t base, std::uint16_t accent, int offsetY);
    // The composites of the language's code page (1250 or 1252).
    void setupCharacterSet();

    // The symbol at pos; on an escape pos is left on its last byte (on the
    // text's last byte for one cut short). A pos outside the text reads as
    // MISSING_SYMBOL.
    std::uint16_t getSymbol(const std::string& text, int& pos) const;
    // The advance of a symbol and the whole height of its glyph (0 without).
    int symbolWidth(std::uint16_t symbol) const;
    int symbolHeight(std::uint16_t symbol) const;
    bool hasGlyph(std::uint16_t symbol) const { return at(symbol).pQuad != nullptr; }
    // The slot of a symbol; values past the table read the empty MISSING_SYMBOL slot.
    const FontSymbol& at(std::uint16_t symbol) const {
        return symbolData[symbol < NUMSYMBOLS ? symbol : MISSING_SYMBOL];
    }
    // Width and height of the text. With maxWidth, stops at the first symbol
    // that takes the width past *maxWidth: stores that symbol's position
    // into *maxWidth and returns the width before it (the height with it).
    TextExtent measureText(const std::string& text, int* maxWidth);
    // The same over text with colour markers and their codes left out.
    TextExtent measureRichText(const std::string& text);

    // Draws the text in the target's frame and colour.
    void renderString(Renderable* target, int flags, const std::string& text);
    // The accent quads of the text's composites, from the target's origin.
    void renderAccents(Renderable* target, const std::string& text);
    void print(float x, float y, float z, UColor color, int flags, const std::string& text);
    void printAt(float x, float y, float z, UColor color, int flags, const std::string& text, float shadowX,
                 float shadowY, float shadowZ, UColor shadowColor);
    // A shadow pass first, offset and in the shadow colour, while the
    // graphics service's bTextShadow is set; then the text.
    void printShadowed(Renderable* target, int flags, const std::string& text, float shadowX, float shadowY,
                       float shadowZ, UColor shadowColor);

    // The glyph cache: a new 256 x 256 cache texture cut into strips of
    // lineHeight + 1 rows, returning its first entry (null when the line is
    // too tall for a strip); an entry free for reuse (not drawn for more
    // than cacheTTLframes frames), or a new texture's; the entry holding the
    // text, filled when none does.
    FontQuadCacheEntry* createCacheTexture();
    FontQuadCacheEntry* getFreeCacheEntry();
    FontQuadCacheEntry* getCacheEntry(const std::string& text);
    // Whether strings may go through the cache at this line height.
    bool cacheFitsLine() const { return lineHeight < 255; }

    int spaceWidth = 4;
    int glyphSpacing = 1;
    int lineHeight = 0;
    int capitalHeight = 0;
    int upperAccentDrop = 0;
    int lowerAccentDrop = 0;
    bool bUseCache = true;
    bool bWhiteCacheBackground = false;
    // One slot more than the table: MISSING_SYMBOL, always empty.
    FontSymbol symbolData[NUMSYMBOLS + 1];
    // Holders whose children are the cache textures and the cache entries.
    QelBase cacheTextures;
    QelBase cacheEntries;
    int cacheTTLframes = 2;
    std::uint16_t nextSymbolToLoad = 33;

private:
    // The byte position, at or below want, where a symbol starts.
    int symbolBoundaryAtOrBefore(const std::string& text, int want) const;
    void drawGlyphs(Renderable& t, const std::string& text, float x, float y, float z);
};

QEL_DECLARE_CLASS_INFO(FontQuad);
