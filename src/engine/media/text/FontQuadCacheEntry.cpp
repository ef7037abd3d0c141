/*
 * Copies a string's base glyphs out of the font textures into one strip of a cache texture, so
 * that drawing the string later takes a single quad. The constructor fixes the strip for good; a
 * fill clears it, walks the text symbol by symbol and then cuts the quad to the area covered.
 * Drawing reads only that quad, so a fill must come before the first draw. The strip stays the
 * limit for clearing and copying, while the quad's rectangle changes with each fill.
 */
#include "engine/media/text/FontQuadCacheEntry.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"

#include <algorithm>

QEL_REGISTER_CLASS(FontQuadCacheEntry, QelBase, nullptr)

namespace {

// The line number is a parameter because __LINE__ in here would name this helper instead of the
// call that failed.
[[noreturn]] void failedCall(HRESULT hr, const char* statement, int line) {
    ErrorManager::statementFailed(ErrorManager::hresultString(hr), statement, "FontQuadCacheEntry::fillCache",
                                  __FILE__, line);
}

} // namespace

FontQuadCacheEntry::FontQuadCacheEntry(FontQuad* owner, Texture* cacheTexture, int left, int top, int bottom,
                                       int right)
    : font(owner), pQuad(new Quad()), strip{left, top, bottom, right} {
    pQuad->pTexture = cacheTexture;
    pQuad->setSizeFromTexture();
    pQuad->setPixelRect(strip);
}

FontQuadCacheEntry::~FontQuadCacheEntry() {
    delete pQuad;
    pQuad = nullptr;
}

void FontQuadCacheEntry::fillCache(const std::string& newText) {
    Texture* cacheTexture = pQuad->getTexture();
    // The whole strip, not only the last string's area: glyphs with negative
    // advance adjustments may have been copied beyond it.
    cacheTexture->clear(&strip, font->bWhiteCacheBackground);
    text = newText;

    IDirect3DSurface8* pDestSurface = nullptr;
    HRESULT hr = pQuad->getTexture()->dxTexture->GetSurfaceLevel(0, &pDestSurface);
    if (FAILED(hr))
        failedCall(hr, "pQuad->getTexture()->dxTexture->GetSurfaceLevel(0,&pDestSurface)", __LINE__);

    IDirect3DDevice8* device = qel->pQelGraphics->dxDevice;
    IDirect3DSurface8* pSrcSurface = nullptr;
    const Texture* srcTexture = nullptr;
    int left = strip.left, top = strip.top;
    int x = left, right = left, bottom = top;
    int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length; ++pos) {
        // For an escape, getSymbol leaves pos on its last byte, so the loop's own step lands on
        // the next symbol.
        std::uint16_t symbol = font->getSymbol(text, pos);
        const FontSymbol& s = font->at(symbol);
        int w = s.pQuad ? static_cast<int>(s.pQuad->width) : font->spaceWidth;
        int g = s.pQuad ? static_cast<int>(s.pQuad->height) : 0;
        // The last symbol's advance is left out: from 0, glyphs 5 and 6 wide with an advance of 1
        // end at 12, although the pen goes on to 13.
        right = x + w;
        bottom = std::max(bottom, top + g);
        if (s.pQuad) {
            Quad* srcQuad = s.pQuad;
            // Neighbouring glyphs from one texture share its surface. GetSurfaceLevel adds a
            // reference, so the old surface is released at each change of texture and the last one
            // after the loop.
            if (srcQuad->getTexture() != srcTexture) {
                if (pSrcSurface)
                    pSrcSurface->Release();
                pSrcSurface = nullptr;
                hr = srcQuad->getTexture()->dxTexture->GetSurfaceLevel(0, &pSrcSurface);
                if (FAILED(hr))
                    failedCall(hr, "srcQuad->getTexture()->dxTexture->GetSurfaceLevel(0,&pSrcSurface)", __LINE__);
                srcTexture = srcQuad->getTexture();
            }
            const PixelRect& r = srcQuad->pixelRect;
            RECT source{r.left, r.top, r.right, r.bottom};
            POINT destination{x, top};
            // Only copies that stay inside the strip; the layer refuses the rest.
            if (x >= strip.left && x + r.width() <= strip.right && top + r.height() <= strip.bottom)
                device->CopyRects(pSrcSurface, &source, 1, pDestSurface, &destination);
        }
        x = x + w + s.advance;
    }
    if (pSrcSurface)
        pSrcSurface->Release();
    pDestSurface->Release();

    // Glyphs that were not copied still count in right and bottom, so both are cut back to the
    // strip. The lower limit on right keeps negative advances from giving a negative width.
    right = std::clamp(right, left, strip.right);
    bottom = std::min(bottom, strip.bottom);
    pQuad->setPixelRect(PixelRect{left, top, bottom, right});
    // Taken from the size just set, so it has to follow setPixelRect: a 40 x 12 area gives (-20,
    // 6).
    pQuad->origin = D3DXVECTOR3{-0.5f * pQuad->width, 0.5f * pQuad->height, 0.0f};
}

void FontQuadCacheEntry::draw(Renderable* target) {
    Renderable d;
    d.bSkipVisibility = true;
    d.setPostXform(target->xform);
    d.color = target->color;
    d.set(pQuad, nullptr, nullptr, nullptr);
    d.render();
    lastUsedFrame = qel ? qel->frameCount : 0;
}
