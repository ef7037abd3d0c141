#pragma once
// A texture of the drawing layer: one level of 32-bit texels kept in ordinary
// memory (what locks read and write) and mirrored into a GL texture, which is
// refreshed from the dirty part of the copy before the texture is next drawn.
#include "platform/d3d8/D3D8.h"

#include <cstdint>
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
    // Marks part of the memory copy as changed (clipped to the texture).
    void markDirty(const RECT& rect);
    // The GL name, created or refreshed from the memory copy as needed. The
    // GL context must be current.
    unsigned glTexture();
    // The device is going away: drop the GL object, keep the memory copy.
    void detach();

    UINT width;
    UINT height;
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    std::vector<std::uint32_t> texels;
    GLDevice* pDevice;

private:
    ~GLTexture() override;

    ULONG refs = 1;
    unsigned glName = 0;
    bool bDirty = true;
    RECT dirty{};
    bool bLocked = false;
    RECT lockedRect{};
    DWORD lockFlags = 0;
};
