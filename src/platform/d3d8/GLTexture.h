#pragma once
// A texture of the drawing layer: one level of 32-bit texels that lives in a
// GL texture only. A lock hands out a staging buffer of the locked rectangle
// for as long as it is held: filled from GL for a lock that reads, sent to GL
// when a writing lock ends. The texels come back to ordinary memory only when
// the device goes away while the texture lives on, and go to GL again when it
// is next drawn; nothing is ever loaded a second time.
//
// A texture whose texels are all white (a font's glyphs, as coverage in the
// alpha) is kept in one channel, swizzled back to white with that alpha; any
// other in four. Locks see A8R8G8B8 whatever the store; a write the store
// cannot hold widens it first.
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
    enum class Store { None, White, Full };
    // The GL name, created from the texels kept in memory as needed. The GL
    // context must be current.
    unsigned glTexture();
    // The device is going away: read the texels back into memory and drop
    // the GL object.
    void detach();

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
    // Creates the GL texture in the given store from the whole image (null:
    // texels never written, which read as zero), or with its storage alone.
    void createStore(Store store, const std::uint32_t* texels, bool bAllocateOnly = false);
    // Zero texels everywhere but in r, on a store made without texels.
    void zeroOutside(const RECT& r);
    void uploadRect(const RECT& r, const std::uint32_t* texels, UINT pitch);

    ULONG refs = 1;
    unsigned glName = 0;
    Store glStore = Store::None;
    // The texels while no GL texture holds them (after the device went away).
    std::vector<std::uint32_t> kept;
    std::unique_ptr<std::uint32_t[]> staging; // the locked rectangle while a lock is held
    bool bLocked = false;
    RECT lockedRect{};
    DWORD lockFlags = 0;
};
