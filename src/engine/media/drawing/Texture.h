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
// Textures live in the managed pool and survive device resets. The texture
// owns its skins; renderables that show them must not outlive it. Failures
// are fatal. Main thread only; needs qel->pQelGraphics with a device (and a
// file manager for files).
//
// An image that only one screen shows need not take device memory for the
// rest of the run: after parkImage() the texture keeps its sizes and skins
// but gives its device textures (and its tiles') back; hold() makes them
// again from the image file (read and decoded again: the same texels) and
// the last letGo() gives them back once more. A parked texture that is
// drawn without a hold is made again on the spot and stays until a hold
// ends, so a screen that forgot to hold it still draws it right.
#include "engine/core/objects/QelBase.h"
#include "engine/media/drawing/PixelRect.h"
#include "platform/d3d8/D3D8.h"

#include <cstdint>
#include <memory>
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
    // Loads the image and builds the device texture and the skins; with
    // bParked the texture is parked at once and its texels never sent.
    Texture(const std::string& fileName, std::int32_t flags, bool bParked = false);
    // An empty texture of that size with one quad on all of it; its contents
    // are whatever the device gives until the owner writes them.
    Texture(std::int32_t width, std::int32_t height);
    // The image another texture loaded already from the same file with the
    // same flags, under a second name: its own skins from the side file and
    // the same sizes, drawn from the same device textures (tiles too), which
    // both share, so the texels are stored once. Neither depends on the
    // other's lifetime. The other must not be parked.
    Texture(const std::string& fileName, const Texture& sameImage);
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
    // A parked texture (or tile of one) is made again first.
    void select();

    // Gives the device textures back until the next hold (at once when none
    // is held); only for a texture loaded from a file, fatal otherwise.
    void parkImage();
    // Holds the device textures, making them again when parked; each hold
    // is ended by one letGo.
    void hold();
    void letGo();
    bool isParked() const { return bParked; }
    // Parks a texture loaded from a file, unless it is held or a draw has
    // selected it (a mosaic: one of its tiles) since the given frame; the
    // next draw makes it again. Returns whether it was parked now.
    bool parkIfIdleSince(std::int32_t frame);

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
    struct Shared {};
    // The same sizes and device texture as other, without skins.
    Texture(Shared, const Texture& other);
    void initEmptyState();
    // One quad on the whole image.
    void addWholeImageSkin();
    // The file's image as this texture stores it: read, decoded, dithered
    // for a 16-bit back buffer unless the flags say no.
    static std::unique_ptr<MemoryImageFile> readImage(const std::string& fileName, std::int32_t flags);
    // The tiles and the skins over them; the tiles filled unless bParked.
    void buildMosaic(MemoryImageFile* image, const std::string& fileName, bool bParked);
    // Copies each tile's part of the image, with the borders copied from
    // the neighbouring edge, into the tiles (row-major, as made).
    void fillTiles(MemoryImageFile* image);
    // Turns the skins into mosaics over the tiles.
    void buildMosaicSkins();
    // A new device texture of the real size (fatal when none can be made,
    // reported as fn's).
    void makeDeviceTexture(const char* fn);
    void park();
    void unpark();

    std::vector<Texture*> tiles;    // the mosaic's tiles, children of subTextures
    Texture* pMosaic = nullptr;     // the texture a tile belongs to
    std::string sourceFile;         // "" for a texture not made from a file
    std::int32_t sourceFlags = 0;
    int holds = 0;
    bool bParkWhenFree = false;
    bool bParked = false;
};
