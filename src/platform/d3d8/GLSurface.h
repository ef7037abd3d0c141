#pragma once
// A surface of the drawing layer: a free-standing image in ordinary memory, a
// view of a texture's level, or the device's back buffer (read back from GL
// when locked, written back when a writable lock ends).
#include "platform/d3d8/D3D8.h"

#include <cstdint>
#include <vector>

class GLDevice;
class GLTexture;

class GLSurface final : public IDirect3DSurface8 {
public:
    enum class Kind { Image, TextureLevel, BackBuffer };

    static GLSurface* makeImage(UINT width, UINT height, D3DFORMAT format);
    static GLSurface* makeTextureLevel(GLTexture* pTexture);
    static GLSurface* makeBackBuffer(GLDevice* pDevice);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // Layer internals: size and format as GetDesc gives them.
    UINT width() const;
    UINT height() const;
    D3DFORMAT format() const;

private:
    explicit GLSurface(Kind kind) : kind(kind) {}
    ~GLSurface() override;

    Kind kind;
    ULONG refs = 1;
    UINT imageWidth = 0;
    UINT imageHeight = 0;
    D3DFORMAT imageFormat = D3DFMT_UNKNOWN;
    std::vector<std::uint32_t> pixels; // the image, or the back buffer while locked
    GLTexture* pTexture = nullptr;      // TextureLevel: one reference held
    GLDevice* pDevice = nullptr;        // BackBuffer
    bool bLocked = false;
    RECT lockedRect{};
    DWORD lockFlags = 0;
};

// A lock flag of the layer's own, beside the interface's: the caller writes
// every texel of the rectangle, so its old texels need not be fetched.
constexpr DWORD LAYER_LOCK_OVERWRITE = 0x40000000u;

// Whether a surface or texture format is one of the 32-bit formats the layer stores.
bool isLayerFormat(D3DFORMAT format);
// Whether r lies within a width x height image, edges in order (it may be empty).
bool isRectWithin(const RECT& r, UINT width, UINT height);
