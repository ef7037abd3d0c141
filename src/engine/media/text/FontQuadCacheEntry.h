#pragma once
// One strip of a font's cache texture holding the glyphs of one string side
// by side, drawn as a single quad. Made free (never drawn, empty text); a
// fill copies the string's base glyphs into the strip (accents are drawn by
// the font on top), and every draw stamps the engine's frame count so the
// font knows when the strip may be refilled. Owned by its font's entry
// holder; owns its quad, not the texture. Main thread only (render pass).
#include "engine/core/objects/QelBase.h"
#include "engine/media/drawing/PixelRect.h"

#include <string>

class FontQuad;
class Quad;
class Renderable;
class Texture;

class FontQuadCacheEntry : public QelBase {
public:
    // A quad on the cache texture over the strip (left, top, bottom, right).
    FontQuadCacheEntry(FontQuad* font, Texture* cacheTexture, int left, int top, int bottom, int right);
    // Deletes the quad.
    ~FontQuadCacheEntry() override;
    const ClassInfo* getClassInfo() const override;

    // Clears the strip and copies the text's glyphs into it from its top-left
    // corner; the quad then covers what was filled. Glyphs that would not fit
    // the strip are left out. Fatal when a surface cannot be had.
    void fillCache(const std::string& text);
    // Draws the quad with its top-left corner on the target's origin, in the
    // target's colour, and stamps lastUsedFrame.
    void draw(Renderable* target);

    int lastUsedFrame = -1000;
    std::string text;
    FontQuad* font = nullptr; // not owned
    Quad* pQuad = nullptr;    // owned
    // The strip the entry owns on the cache texture.
    PixelRect strip;
};
