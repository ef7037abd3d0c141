#pragma once
// A texture of the drawing layer: one level of 32-bit texels that lives in a
// GL texture only. A lock hands out a staging buffer of the locked rectangle
// for as long as it is held: filled from GL for a lock that reads, sent to GL
// when a writing lock ends. The texels come back to ordinary memory only when
// the device goes away while the texture lives on, and go to GL again when it
// is next drawn; nothing is ever loaded a second time.
//
// A texture whose texels are all white (a font's glyphs, as coverage in the
// alpha) is kept in one channel, swizzled back to white with that alpha; one
// whose texels are all greys (red, green and blue alike: a glyph cache on
// transparent black, say) in two, the grey and the alpha; any other in four.
// Locks see A8R8G8B8 whatever the store; a write the store cannot hold
// widens it first.
//
// The GL store holds only the texels of a rectangle at the texture's top-left
// corner whose sides are the texture's divided by powers of two: every texel
// outside it is zero (transparent black), reads give zero there, and a write
// of anything else there enlarges the store first. Draws sample the store
// with their coordinates multiplied by those powers of two, which float
// arithmetic does exactly, so every texel coordinate and filter weight the
// rasteriser computes is the one it computes on the whole texture; a draw
// that would read beyond the store (or, wrapping, around from its other edge
// where the whole texture holds zero) enlarges it to what it reads, up to
// the whole texture. The texture's size stays what it was made with.
//
// Writing into a GL texture that a draw of the frame still being rendered
// reads makes the software rasteriser finish that frame's pending work first.
// A texture written after it was drawn in the same frame (a font's glyph cache
// is refilled between the strings it draws) therefore moves to another GL
// texture of its own, which gets the whole image from a copy kept in memory;
// the old one keeps serving the draws already sent and is used again once its
// frame has been presented. At most MAX_GL_NAMES of them exist per texture,
// and one that no draw has read for IDLE_FRAMES frames is deleted.
#include "platform/d3d8/AlphaBlocks.h"
#include "platform/d3d8/D3D8.h"

#include <cstdint>
#include <memory>
#include <vector>

class GLDevice;

class GLTexture final : public IDirect3DTexture8 {
public:
    GLTexture(GLDevice* pDevice, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool);

    ULONG AddRef() override;
    ULONG Release() override;
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Layer internals.
    // How the GL texture stores the texels.
    enum class Store { None, White, Grey, Full };
    // The GL name, created from the texels kept in memory as needed. The GL
    // context must be current.
    unsigned glTexture();
    // The device is going away: read the texels back into memory and drop
    // the GL object.
    void detach();
    // The device sends a draw that samples this texture in the given frame.
    void markDrawn(std::uint64_t frame) { drawnFrame = frame; }
    // The GL textures this texture holds (1 until it is renamed).
    std::size_t glNameCount() const { return (glName ? 1 : 0) + retired.size(); }
    static constexpr std::size_t MAX_GL_NAMES = 8;
    // A frame has been presented: the GL textures it replaced that no draw
    // has read for IDLE_FRAMES frames are deleted. One busy screen (a page
    // of text refilling a glyph cache) would otherwise keep every store it
    // needed for the rest of the run. The GL context must be current.
    void releaseIdleNames(std::uint64_t frame);
    static constexpr std::uint64_t IDLE_FRAMES = 60;

    // The texel indices a batch reads along one axis, first to last; with
    // wrapping addressing, index -1 is the texture's last column or row.
    struct Reach {
        long long first = 0;
        long long last = 0;
        bool bWrap = false;
    };
    // Whether every texel the reaches read is known to be fully opaque:
    // blending them at full vertex alpha gives their own colours.
    bool opaqueWithin(const Reach& x, const Reach& y) const;
    // The smallest rectangle within r (texel indices inside the texture)
    // outside which every texel of r has alpha zero, empty when all of r
    // has; r itself for a format whose alpha always reads one.
    RECT visibleWithin(const RECT& r) const;
    // Makes the store hold every texel the reaches read, as the whole
    // texture has it there (enlarging it when it must). The GL context must
    // be current.
    void holdReach(const Reach& x, const Reach& y);
    // The store's size, and what texture coordinates are multiplied by to
    // address it (powers of two).
    UINT storeWidth() const { return storeW; }
    UINT storeHeight() const { return storeH; }
    float uScale() const { return static_cast<float>(width / storeW); }
    float vScale() const { return static_cast<float>(height / storeH); }
    // The bytes every GL store of every texture holds, retired ones included.
    static std::size_t storedBytes() { return allStoredBytes; }

    UINT width;
    UINT height;
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    GLDevice* pDevice;

private:
    ~GLTexture() override;

    // Copies the rectangle's texels (A8R8G8B8, rows of pitch texels) out of
    // the texture: from GL, from the memory copy, or zero when never written.
    void readTexels(const RECT& r, std::uint32_t* out, UINT pitch);
    // Writes the rectangle's texels into GL, creating or widening the store
    // as they need.
    void writeTexels(const RECT& r, const std::uint32_t* texels, UINT pitch);
    // Creates the GL texture in the given store, at the store's size, from
    // the whole image (rows of width texels; null: texels never written,
    // which read as zero), or with its storage alone.
    void createStore(Store store, const std::uint32_t* texels, bool bAllocateOnly = false);
    // Zero texels everywhere in the store but in r, on a store made without texels.
    void zeroOutside(const RECT& r);
    // Sends the part of r that lies in the store; the rest must be zero.
    void uploadRect(const RECT& r, const std::uint32_t* texels, UINT pitch);
    // Enlarges the store to at least w x h (sizes the texture's divided by
    // powers of two), keeping its texels.
    void growStore(UINT w, UINT h);
    // Moves to a GL texture that no draw of this frame reads, holding the
    // current texels; stays when every one is still in use.
    void renameForWrite();
    void deleteGlNames();

    ULONG refs = 1;
    unsigned glName = 0;
    Store glStore = Store::None;
    std::size_t glBytes = 0; // what glName's store holds
    // The size of the store (of the next one while there is none).
    UINT storeW = 1;
    UINT storeH = 1;
    // Every texel at or right of column contentW, or at or below row
    // contentH, is zero: the store never needs to be larger than these.
    UINT contentW = 0;
    UINT contentH = 0;
    static std::size_t allStoredBytes;
    // The texels while no GL texture holds them (after the device went away).
    std::vector<std::uint32_t> kept;
    // Every texel, kept from the first rename on and written with each lock.
    std::vector<std::uint32_t> mirror;
    // A rectangle whose texels are all known to have alpha 255 (empty when
    // none is known): the image part of a mosaic tile, say, in a texture
    // whose other texels are transparent.
    RECT opaqueRect{0, 0, 0, 0};
    // Where texels of alpha zero are.
    AlphaBlocks alphaBlocks;
    // The frame of the device's last draw that sampled glName.
    std::uint64_t drawnFrame = 0;
    // GL textures this texture used before, with the frame that last drew each.
    struct Retired {
        unsigned name;
        Store store;
        std::uint64_t drawnFrame;
        std::size_t bytes;
    };
    std::vector<Retired> retired;
    std::unique_ptr<std::uint32_t[]> staging; // the locked rectangle while a lock is held
    bool bLocked = false;
    RECT lockedRect{};
    DWORD lockFlags = 0;
};
