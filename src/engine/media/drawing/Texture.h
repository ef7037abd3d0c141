#pragma once
// A device texture made from an image file (or empty, for code that fills
// it itself) and the skins through which renderables show parts of it. The
// skins come from the side file "<image>.ini" (sections "Skin 0", "Skin 1",
// ...: left, top, width, height, optional origin_adjust_x/y, in pixels of the
// full-size image); without one, or with one that has no sections, the whole
// image is one skin. A skin rectangle outside the image is fatal, naming the
// side file.
//
// An image larger than the device texture is halved until it fits
// (TEXTURE_HALVE), or else split into tile textures with one-texel borders
// (children of subTextures) and its skins become MosaicSkins over them.
// Textures live in the managed pool and survive device resets; they never
// reload. The texture owns its skins; renderables that show them must not
// outlive it. Failures are fatal. Main thread only; needs qel->pQelGraphics
// with a device (and a file manager for files).
#include "engine/core/objects/QelBase.h"
#include "engine/media/drawing/PixelRect.h"
#include "platform/d3d8/D3D8.h"

#include <cstdint>
#include <string>
#include <vector>

class MemoryImageFile;
class Skin;

constexpr std::int32_t TEXTURE_BLEND = 0x01;
constexpr std::int32_t TEXTURE_HALVE = 0x02;
constexpr std::int32_t TEXTURE_UPTO512 = 0x04;
constexpr std::int32_t TEXTURE_NODITHER = 0x10;

// A destination point in texels.
struct TexelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class Texture : public QelBase {
public:
    // Loads the image and builds the device texture and the skins.
    Texture(const std::string& fileName, std::int32_t flags);
    // An empty texture of that size with one quad on all of it; its contents
    // are whatever the device gives until the owner writes them.
    Texture(std::int32_t width, std::int32_t height);
    // Deletes the skins, releases the device texture; the tile textures die
    // with subTextures as children.
    ~Texture() override;
    const ClassInfo* getClassInfo() const override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Creates the device texture and sets the size fields (the device may
    // enlarge it; that is logged).
    void createEmptyTexture(std::int32_t w, std::int32_t h, std::int32_t flags);
    void loadSkins(const std::string& sideFileName);
    // Copies the rectangle of the image (null: all of it) to the texel point
    // (null: 0, 0) of level 0. A rectangle needs an unhalved texture.
    void copyImageData(const PixelRect* rect, MemoryImageFile* image, const TexelPoint* destination);
    // Every texel of the rectangle (null: the whole texture) to 0, or with
    // bFill to the format's full colour mask.
    void clear(const PixelRect* rect, bool bFill);
    // Binds the texture to stage 0; counted once per frame in the statistics.
    void select();

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::vector<Skin*> skins; // owned
    std::uint8_t bAlpha = 1;
    QelBase* subTextures = nullptr; // child of the texture
    std::int32_t lastSelectFrame = 0;
    std::int32_t realWidth = 0;
    std::int32_t realHeight = 0;
    std::int32_t scaleFactor = 1;
    IDirect3DTexture8* dxTexture = nullptr;
    D3DSURFACE_DESC surfaceDesc{};

private:
    void initEmptyState();
    // One quad on the whole image.
    void addWholeImageSkin();
    void buildMosaic(MemoryImageFile* image, const std::string& fileName);
};
