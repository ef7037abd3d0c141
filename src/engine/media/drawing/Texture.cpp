/*
 * Turns image files into Direct3D textures and cuts them into skins. An image that fits, or may be
 * halved until it does, goes into one device texture; a larger one is spread over a grid of tile
 * textures, and its skins are rebuilt as mosaics of tile quads. The skin rectangles come from a
 * side file next to the image. Device textures can be parked, which releases them but keeps sizes
 * and skins, and select or hold brings them back by reading the source file again. Loading and
 * unparking share readImage, makeDeviceTexture, copyImageData and fillTiles, so both yield the
 * same texels.
 */
#include "engine/media/drawing/Texture.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/drawing/MosaicSkin.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "platform/d3d8/D3DX8.h"

#include <algorithm>
#include <memory>

// Registered without a factory, since each constructor needs a file, a size or another texture.
QEL_REGISTER_CLASS(Texture, QelBase, nullptr)

namespace {

[[noreturn]] void failedCall(HRESULT hr, const char* statement, const char* function, int line) {
    ErrorManager::statementFailed(ErrorManager::hresultString(hr), statement, function, __FILE__, line);
}

RECT toRECT(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

} // namespace

void Texture::initEmptyState() {
    bAlpha = 1;
    scaleFactor = 1;
    // The tiles of a mosaic are attached under this node; the tiles vector lists the same textures
    // in row order for lookup.
    subTextures = new QelBase();
    addChild(subTextures);
}

std::unique_ptr<MemoryImageFile> Texture::readImage(const std::string& fileName, std::int32_t flags) {
    auto image = std::make_unique<MemoryImageFile>(fileName);
    QelGraphics* g = qel->pQelGraphics;
    // Dithering happens on the image in memory, before any halving or copying, and applies to back
    // buffers of 16 bits or fewer unless the flags forbid it.
    if (g->backBufferBits <= 16 && !(flags & TEXTURE_NODITHER)) {
        if (qel->ditherDepth == 15)
            image->dither5();
        else if (qel->ditherDepth == 12)
            image->dither4();
    }
    return image;
}

// The parameter bParked hides the member of the same name, which park sets at the end. Even a
// texture that starts parked creates its device texture first, because the size the device grants
// decides between halving and tiling.
Texture::Texture(const std::string& fileName, std::int32_t flags, bool bParked)
    : sourceFile(fileName), sourceFlags(flags) {
    initEmptyState();
    logEvent("Texture::Texture", format("Loading texture '%s'...", fileName.c_str()));
    std::unique_ptr<MemoryImageFile> image = readImage(fileName, flags);
    bAlpha = (image->bAlpha || (flags & TEXTURE_BLEND)) ? 1 : 0;
    createEmptyTexture(image->width, image->height, flags);
    // An image that fits goes through the halving path without halving.
    const bool bFits = realWidth >= image->width && realHeight >= image->height;
    if (bFits || (flags & TEXTURE_HALVE)) {
        // With 256 x 256 granted, a 1024 x 512 image is halved twice to 256 x 128 and scaleFactor
        // becomes 4. The logical size is then 1024 x 1024, so skin rectangles keep using the pixel
        // coordinates of the full image.
        while (realWidth < image->width || realHeight < image->height) {
            image->halveSize();
            scaleFactor *= 2;
        }
        width = realWidth * scaleFactor;
        height = realHeight * scaleFactor;
        // Has to follow the logical size above, from which the quads take their size and UVs.
        loadSkins(fileName + ".ini");
        if (!bParked)
            copyImageData(nullptr, image.get(), nullptr);
    } else {
        buildMosaic(image.get(), fileName, bParked);
    }
    if (bParked)
        parkImage();
}

// Makes a texture without a source file. It cannot be parked on its own, as there is nothing to
// read it back from.
Texture::Texture(std::int32_t w, std::int32_t h) {
    initEmptyState();
    createEmptyTexture(w, h, 0);
    addWholeImageSkin();
}

Texture::Texture(Shared, const Texture& other)
    : width(other.width), height(other.height), imageWidth(other.imageWidth), imageHeight(other.imageHeight),
      bAlpha(other.bAlpha), realWidth(other.realWidth), realHeight(other.realHeight), scaleFactor(other.scaleFactor),
      dxTexture(other.dxTexture), surfaceDesc(other.surfaceDesc), sourceFile(other.sourceFile),
      sourceFlags(other.sourceFlags) {
    subTextures = new QelBase();
    addChild(subTextures);
    // A parked texture has no device texture to share, so the source must be loaded at this point.
    QEL_ASSERT(!other.bParked && dxTexture, "Texture::Texture");
    // Each sharer holds its own reference. Parking or destroying one leaves the texels alive for
    // the others.
    dxTexture->AddRef();
}

// The texels and sourceFile come from sameImage, while the skins come from the side file of
// fileName. Unparking therefore reads the file of sameImage again.
Texture::Texture(const std::string& fileName, const Texture& sameImage) : Texture(Shared{}, sameImage) {
    logEvent("Texture::Texture", format("Texture '%s' is loaded already: its texels are shared.", fileName.c_str()));
    loadSkins(fileName + ".ini");
    if (sameImage.tiles.empty())
        return;
    // Tiles are shared one by one in the same order, because buildMosaicSkins finds them by row
    // and column index.
    for (const Texture* from : sameImage.tiles) {
        Texture* tile = new Texture(Shared{}, *from);
        tile->addWholeImageSkin();
        tile->pMosaic = this;
        subTextures->addChild(tile);
        tiles.push_back(tile);
    }
    buildMosaicSkins();
}

Texture::~Texture() {
    // The skins point back at this texture, so they go before the device texture is released.
    for (Skin*& skin : skins) {
        if (skin)
            skin->destroy();
        skin = nullptr;
    }
    if (dxTexture)
        dxTexture->Release();
    dxTexture = nullptr;
    skins.clear();
}

void Texture::addWholeImageSkin() {
    Quad* quad = new Quad();
    quad->pTexture = this;
    quad->setSizeFromTexture();
    // PixelRect lists left, top, bottom, right, so the height comes before the width.
    quad->setPixelRect(PixelRect{0, 0, imageHeight, imageWidth});
    skins.push_back(quad);
}

void Texture::createEmptyTexture(std::int32_t w, std::int32_t h, std::int32_t flags) {
    const char* fn = "Texture::createEmptyTexture";
    logEvent(fn, format(" Requesting texture: %dx%d, format %s.", w, h,
                        QelGraphics::D3DFORMAT2string(D3DFMT_A8R8G8B8).c_str()));
    // Three sizes start out equal and may part: image is what was asked for, real is what the
    // device holds in texels, and width x height is the logical size that UVs are computed from.
    width = realWidth = imageWidth = w;
    height = realHeight = imageHeight = h;
    QelGraphics* g = qel->pQelGraphics;
    if (g->bSimulate256x256TextureHW) {
        if (flags & TEXTURE_UPTO512) {
            // Simulated small hardware: a 300 x 900 request becomes 300 x 512 with TEXTURE_UPTO512
            // and 256 x 256 without it.
            realWidth = std::clamp(realWidth, 256, 512);
            realHeight = std::clamp(realHeight, 256, 512);
        } else {
            realWidth = realHeight = 256;
        }
    }
    makeDeviceTexture(fn);
    // D3DX may adjust the requested size and format to what the device supports, so the actual
    // values are read back before anything depends on them.
    dxTexture->GetLevelDesc(0, &surfaceDesc);
    realWidth = width = static_cast<std::int32_t>(surfaceDesc.Width);
    realHeight = height = static_cast<std::int32_t>(surfaceDesc.Height);
    if (realWidth != imageWidth || realHeight != imageHeight)
        logEvent(fn, format(" Note! Texture has been resized to %dx%d.", realWidth, realHeight));
    if (surfaceDesc.Format != D3DFMT_A8R8G8B8)
        logEvent(fn, format(" Note! Texture format has changed to %s.",
                            QelGraphics::D3DFORMAT2string(surfaceDesc.Format).c_str()));
}

void Texture::loadSkins(const std::string& sideFileName) {
    if (!qel->pFileManager || !qel->pFileManager->exists(sideFileName)) {
        addWholeImageSkin();
        return;
    }
    MemoryIniFile ini(sideFileName);
    int n = static_cast<int>(ini.sections.size());
    logEvent("Texture::loadSkins", format("Texture contains %d skins.", n));
    // A side file without sections describes nothing: the whole image.
    if (n == 0) {
        addWholeImageSkin();
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The number of sections sets the loop, but each is looked up by name, so they have to be
        // called Skin 0 to Skin n-1 without gaps.
        std::string section = format("Skin %d", i);
        int left = ini.getInt(section, "left");
        int top = ini.getInt(section, "top");
        int w = ini.getInt(section, "width");
        int h = ini.getInt(section, "height");
        int adjustX = ini.hasKey(section, "origin_adjust_x") ? ini.getInt(section, "origin_adjust_x") : 0;
        int adjustY = ini.hasKey(section, "origin_adjust_y") ? ini.getInt(section, "origin_adjust_y") : 0;
        // A rectangle outside the image would read texels of another skin
        // (or, in a mosaic, tiles that do not exist).
        if (left < 0 || top < 0 || w <= 0 || h <= 0 || w > imageWidth - left || h > imageHeight - top)
            QEL_ERROR(format("Skin %d (%d, %d, %dx%d) in '%s' lies outside the %dx%d image.", i, left, top, w, h,
                             sideFileName.c_str(), imageWidth, imageHeight),
                      "Texture::loadSkins");
        Quad* quad = new Quad();
        quad->pTexture = this;
        quad->setSizeFromTexture();
        quad->origin = {0, 0, 0};
        // A centred quad of odd size has its edges on half units. For width 5 they lie at -2.5 and
        // 2.5; an origin of -0.5, subtracted when drawing, moves them to -2 and 3. With y the
        // shift goes down instead.
        if (w % 2 == 1)
            quad->origin.x -= 0.5f;
        if (h % 2 == 1)
            quad->origin.y += 0.5f;
        // The origin is subtracted when drawing and y points up, so positive adjustments move the
        // picture right and down.
        quad->origin.x -= static_cast<float>(adjustX);
        quad->origin.y += static_cast<float>(adjustY);
        quad->setPixelRect(PixelRect{left, top, top + h, left + w});
        skins.push_back(quad);
    }
}

namespace {

// How an image too large for one texture lies on its tiles: each tile holds
// sx x sy texels of it, inside a border of bx (by) texels on the split axis.
struct MosaicLayout {
    int sx, sy, bx, by;
    bool bSplitX, bSplitY;
};

MosaicLayout mosaicLayout(int imageW, int imageH, int realW, int realH) {
    MosaicLayout m{};
    m.bSplitX = imageW > realW;
    m.bSplitY = imageH > realH;
    // A split axis gives up two texels per tile for the border. A width of 600 on 256-texel tiles
    // has a step of 254, so the columns begin at 0, 254 and 508.
    m.sx = m.bSplitX ? realW - 2 : realW;
    m.bx = m.bSplitX ? 1 : 0;
    m.sy = m.bSplitY ? realH - 2 : realH;
    m.by = m.bSplitY ? 1 : 0;
    return m;
}

} // namespace

void Texture::buildMosaic(MemoryImageFile* image, const std::string& fileName, bool bParked) {
    // Makes plain quads over the whole image first; buildMosaicSkins at the end reads their
    // rectangles and replaces them.
    loadSkins(fileName + ".ini");
    const int W = image->width, H = image->height;
    const MosaicLayout m = mosaicLayout(W, H, realWidth, realHeight);
    logEvent("Texture::Texture", format("Mosaic axis: %s %s", m.bSplitX ? "X" : "", m.bSplitY ? "Y" : ""));

    // The row-by-row order is relied on by fillTiles and buildMosaicSkins, which index tiles the
    // same way.
    for (int y0 = 0; y0 < H; y0 += m.sy)
        for (int x0 = 0; x0 < W; x0 += m.sx) {
            Texture* tile = new Texture(realWidth, realHeight);
            tile->bAlpha = bAlpha;
            tile->pMosaic = this;
            subTextures->addChild(tile);
            tiles.push_back(tile);
        }
    if (!bParked)
        fillTiles(image);
    logEvent("Texture::Texture", format("Created %d subTextures.", static_cast<int>(tiles.size())));
    buildMosaicSkins();
}

// Copies each tile's part of the image plus one texel of its neighbours on a split axis, so that
// filtering at a tile's edge finds the right texels. Where the image ends there is no neighbour,
// and the outermost row or column is copied once more instead. Needs the same image size and tile
// order as buildMosaic.
void Texture::fillTiles(MemoryImageFile* image) {
    const int W = image->width, H = image->height;
    const MosaicLayout m = mosaicLayout(W, H, realWidth, realHeight);
    std::size_t next = 0;
    for (int y0 = 0; y0 < H; y0 += m.sy) {
        int y1 = std::min(y0 + m.sy, H);
        for (int x0 = 0; x0 < W; x0 += m.sx) {
            int x1 = std::min(x0 + m.sx, W);
            // With width 600 and step 254, the first tile asks for -1..255. Clamped to 0..255 it
            // lands at column 1, and column 0 repeats texel column 0. The last asks for 507..601,
            // gets 93 columns at 0..92, and column 93 repeats the image's last one.
            PixelRect src{x0 - m.bx, y0 - m.by, y1 + m.by, x1 + m.bx};
            bool bLeft = src.left < 0, bTop = src.top < 0, bRight = src.right > W, bBottom = src.bottom > H;
            src.left = std::max(src.left, 0);
            src.top = std::max(src.top, 0);
            src.right = std::min(src.right, W);
            src.bottom = std::min(src.bottom, H);
            TexelPoint dest{bLeft ? 1 : 0, bTop ? 1 : 0};
            Texture* tile = tiles[next++];
            tile->copyImageData(&src, image, &dest);
            if (bLeft) {
                PixelRect r{src.left, src.top, src.bottom, src.left + 1};
                TexelPoint p{dest.x - 1, dest.y};
                tile->copyImageData(&r, image, &p);
            }
            if (bTop) {
                PixelRect r{src.left, src.top, src.top + 1, src.right};
                TexelPoint p{dest.x, dest.y - 1};
                tile->copyImageData(&r, image, &p);
            }
            if (bRight) {
                PixelRect r{src.right - 1, src.top, src.bottom, src.right};
                TexelPoint p{src.right - src.left + dest.x, dest.y};
                tile->copyImageData(&r, image, &p);
            }
            if (bBottom) {
                PixelRect r{src.left, src.bottom - 1, src.bottom, src.right};
                TexelPoint p{dest.x, src.bottom - src.top + dest.y};
                tile->copyImageData(&r, image, &p);
            }
        }
    }
}

// Works from the stored sizes without the image, so a parked texture gets its skins too. It has to
// run once, while the skins are still the plain quads of loadSkins: the cast below would be wrong
// for a MosaicSkin.
void Texture::buildMosaicSkins() {
    const MosaicLayout m = mosaicLayout(imageWidth, imageHeight, realWidth, realHeight);
    const int sx = m.sx, sy = m.sy, bx = m.bx, by = m.by;
    const int tilesPerRow = (imageWidth - 1) / sx + 1;
    for (Skin*& skin : skins) {
        Quad* old = static_cast<Quad*>(skin);
        const PixelRect& pr = old->pixelRect;
        // The right and bottom edges are exclusive, hence the -1. With step 254, a skin from 200
        // to 300 covers columns 0 and 1; one ending at exactly 254 stays in column 0.
        int c0 = pr.left / sx, c1 = (pr.right - 1) / sx;
        int r0 = pr.top / sy, r1 = (pr.bottom - 1) / sy;
        MosaicSkin* mosaic = new MosaicSkin();
        mosaic->columns = c1 - c0 + 1;
        mosaic->rows = r1 - r0 + 1;
        mosaic->tileCount = mosaic->columns * mosaic->rows;
        for (int r = 0; r < mosaic->rows; ++r)
            for (int c = 0; c < mosaic->columns; ++c) {
                int ox = (c0 + c) * sx, oy = (r0 + r) * sy;
                // Clips the skin to the tile and shifts it past the border. The skin from 200 to
                // 300 takes 201..255 of the first tile and 1..47 of the second, 54 + 46 = 100
                // texels.
                PixelRect local{std::clamp(pr.left - ox, 0, sx) + bx, std::clamp(pr.top - oy, 0, sy) + by,
                                std::clamp(pr.bottom - oy, 0, sy) + by, std::clamp(pr.right - ox, 0, sx) + bx};
                Texture* tile = tiles[static_cast<std::size_t>(tilesPerRow * (r0 + r) + (c0 + c))];
                Quad* quad = new Quad();
                quad->pTexture = tile;
                quad->setSizeFromTexture();
                quad->setPixelRect(local);
                // The tile's list destroys the quad along with the tile; the mosaic refers to the
                // same quad.
                tile->skins.push_back(quad);
                mosaic->tiles.push_back(quad);
            }
        mosaic->buildVertices();
        mosaic->origin = old->origin;
        // pr refers into old, so the old quad has to last until its rectangle and origin have been
        // used.
        old->destroy();
        skin = mosaic;
    }
}

// Copies texels one to one, without scaling, from a rectangle of the image to a point in the
// texture. A null rectangle means the whole image and a null destination the top left corner.
void Texture::copyImageData(const PixelRect* rect, MemoryImageFile* image, const TexelPoint* destination) {
    const char* fn = "Texture::copyImageData";
    PixelRect whole{0, 0, image->height, image->width};
    const PixelRect* sourceRect = rect ? rect : &whole;
    // Rectangles are in full-size image pixels, which match texels one to one only when nothing
    // was halved.
    if (rect)
        QEL_ASSERT(scaleFactor == 1, "Texture::copyImageData");
    TexelPoint origin;
    const TexelPoint* destPoint = destination ? destination : &origin;
    QEL_ASSERT(destPoint->x + sourceRect->width() <= realWidth && destPoint->y + sourceRect->height() <= realHeight,
               "Texture::copyImageData");
    // The rectangle must also lie in the image and the point in the texture:
    // the copy reads and writes exactly there.
    QEL_ASSERT(sourceRect->left >= 0 && sourceRect->top >= 0 && sourceRect->right <= image->width &&
                   sourceRect->bottom <= image->height && sourceRect->width() >= 0 && sourceRect->height() >= 0 &&
                   destPoint->x >= 0 && destPoint->y >= 0,
               "Texture::copyImageData");
    IDirect3DSurface8* pSurfaceLevel = nullptr;
    HRESULT hr = dxTexture->GetSurfaceLevel(0, &pSurfaceLevel);
    if (FAILED(hr))
        failedCall(hr, "dxTexture->GetSurfaceLevel(0,&pSurfaceLevel)", fn, __LINE__);
    RECT destRectDX{destPoint->x, destPoint->y, destPoint->x + sourceRect->width(),
                    destPoint->y + sourceRect->height()};
    RECT sourceRectDX = toRECT(*sourceRect);
    hr = D3DXLoadSurfaceFromMemory(pSurfaceLevel, nullptr, &destRectDX, image->pImageData, D3DFMT_A8R8G8B8,
                                   static_cast<UINT>(image->width) * sizeof(UColor), nullptr, &sourceRectDX,
                                   D3DX_FILTER_NONE, 0);
    // Released before the result is checked, so the surface reference is given back on failure as
    // well.
    pSurfaceLevel->Release();
    if (FAILED(hr))
        failedCall(hr,
                   "D3DXLoadSurfaceFromMemory( pSurfaceLevel, NULL, &destRectDX, sourceData->pImageData, "
                   "D3DFMT_A8R8G8B8, sourceData->width*sizeof(UColor), NULL, &sourceRectDX, D3DX_FILTER_NONE, 0 )",
                   fn, __LINE__);
}

// The rectangle is in real texels, not logical units; null means the whole surface.
void Texture::clear(const PixelRect* rect, bool bFill) {
    PixelRect whole{0, 0, realHeight, realWidth};
    const PixelRect& r = rect ? *rect : whole;
    RECT rDX = toRECT(r);
    D3DLOCKED_RECT locked{};
    HRESULT hr = dxTexture->LockRect(0, &locked, &rDX, D3DLOCK_DISCARD);
    if (FAILED(hr))
        failedCall(hr, "dxTexture->LockRect(0,&locked,&rDX,D3DLOCK_DISCARD)", "Texture::clear", __LINE__);
    std::uint32_t value = bFill ? QelGraphics::D3DFORMAT2colormask(surfaceDesc.Format) : 0u;
    bool b16 = QelGraphics::D3DFORMAT2bits(surfaceDesc.Format) == 16;
    auto* bytes = static_cast<std::uint8_t*>(locked.pBits);
    // The locked pointer already stands at the rectangle's top left corner, so x and y count from
    // 0. Rows are Pitch bytes apart, which may be more than their texels take up.
    for (int y = 0; y < r.height(); ++y) {
        std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        for (int x = 0; x < r.width(); ++x) {
            if (b16)
                reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(value);
            else
                reinterpret_cast<std::uint32_t*>(row)[x] = value;
        }
    }
    dxTexture->UnlockRect(0);
}

// Overwrites dxTexture without releasing it, so the field must hold no reference on entry. When
// unparking, realWidth and realHeight are the sizes granted earlier, so the same size is asked for
// again.
void Texture::makeDeviceTexture(const char* fn) {
    QelGraphics* g = qel->pQelGraphics;
    // A size below 1 asks the device for nothing sensible; the smallest
    // texture stands in (an image is never empty, so only code paths that
    // ask for empty textures can reach this).
    UINT askW = static_cast<UINT>(std::max(realWidth, 1));
    UINT askH = static_cast<UINT>(std::max(realHeight, 1));
    HRESULT hr = g->dxDevice ? D3DXCreateTexture(g->dxDevice, askW, askH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                 &dxTexture)
                             : D3DERR_INVALIDCALL;
    if (FAILED(hr))
        failedCall(hr,
                   "D3DXCreateTexture( qel->pQelGraphics->dxDevice, realWidth, realHeight, 1, 0, D3DFMT_A8R8G8B8, "
                   "D3DPOOL_MANAGED, &dxTexture )",
                   fn, __LINE__);
}

void Texture::parkImage() {
    QEL_ASSERT(!sourceFile.empty(), "Texture::parkImage");
    // Remembered even while the texture is held; the letGo that drops the last hold then does the
    // parking.
    bParkWhenFree = true;
    if (holds == 0)
        park();
}

// Holds nest: after two calls it takes two letGo calls before the texture may be parked. The image
// is loaded at once, not at the next select.
void Texture::hold() {
    ++holds;
    unpark();
}

void Texture::letGo() {
    QEL_ASSERT(holds > 0, "Texture::letGo");
    if (--holds == 0 && bParkWhenFree)
        park();
}

bool Texture::parkIfIdleSince(std::int32_t frame) {
    QEL_ASSERT(!sourceFile.empty(), "Texture::parkIfIdleSince");
    if (bParked || holds > 0)
        return false;
    // Drawing a mosaic selects its tiles, so their frames count as use of the whole. With frame =
    // 100, a last use in frame 99 parks the texture and one in frame 100 keeps it.
    std::int32_t last = lastSelectFrame;
    for (const Texture* t : tiles)
        last = std::max(last, t->lastSelectFrame);
    if (last >= frame)
        return false;
    park();
    return true;
}

void Texture::park() {
    if (bParked)
        return;
    // The tiles lose their device textures, but their own bParked stays unset; select recognises
    // them by the null dxTexture and asks pMosaic to reload.
    for (Texture* t : tiles) {
        if (t->dxTexture)
            t->dxTexture->Release();
        t->dxTexture = nullptr;
    }
    if (dxTexture)
        dxTexture->Release();
    dxTexture = nullptr;
    bParked = true;
}

void Texture::unpark() {
    if (!bParked)
        return;
    logEvent("Texture::unpark", format("Making texture '%s' again.", sourceFile.c_str()));
    // Reads with the flags of the first load, so dithering follows the same rule. The file must
    // still have the same dimensions, since the sizes and skins were kept.
    std::unique_ptr<MemoryImageFile> image = readImage(sourceFile, sourceFlags);
    bParked = false;
    makeDeviceTexture("Texture::unpark");
    if (tiles.empty()) {
        // Repeats the halvings of the first load: a scaleFactor of 4 runs for f = 1 and 2, which
        // is two.
        for (int f = 1; f < scaleFactor; f *= 2)
            image->halveSize();
        copyImageData(nullptr, image.get(), nullptr);
        return;
    }
    // All tiles need a device texture before fillTiles copies into them.
    for (Texture* t : tiles)
        t->makeDeviceTexture("Texture::unpark");
    fillTiles(image.get());
}

// Binds the texture to stage 0, first reloading it if it is parked. For a tile of a parked mosaic
// the whole mosaic is reloaded, since the tile has no source file of its own.
void Texture::select() {
    if (bParked)
        unpark();
    else if (!dxTexture && pMosaic)
        pMosaic->unpark();
    qel->pQelGraphics->dxDevice->SetTexture(0, dxTexture);
    // Counts a texture once per frame in the statistics, however often it is selected. The stored
    // frame also tells parkIfIdleSince when it was last in use.
    if (lastSelectFrame < qel->frameCount) {
        ++qel->textureCount;
        qel->texturePixelCount += static_cast<int>(surfaceDesc.Width * surfaceDesc.Height);
        lastSelectFrame = qel->frameCount;
    }
}
