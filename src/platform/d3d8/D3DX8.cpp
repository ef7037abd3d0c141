/*
 * Creates textures whose size suits the device and copies 32-bit pixels into surfaces. Both load
 * functions check formats and rectangles, lock the destination rectangle and hand raw pointers to
 * transfer, which scales, fills in alpha and applies the colour key in one pass. A failed check or
 * lock returns D3DERR_INVALIDCALL before any pixel is written. The palette and filter arguments
 * are ignored.
 */
#include "platform/d3d8/D3DX8.h"

#include "platform/d3d8/GLSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The requested number of levels is ignored and one level is created. The device's capabilities
// are read first because they decide the final size.
HRESULT D3DXCreateTexture(IDirect3DDevice8* pDevice, UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** ppTexture) {
    if (!pDevice || !ppTexture)
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps;
    if (FAILED(pDevice->GetDeviceCaps(&caps)))
        return D3DERR_INVALIDCALL;
    // A size of 0 or D3DX_DEFAULT becomes 256, which is then held to the device's limits like any
    // other size.
    UINT w = std::clamp<UINT>(width == 0 || width == D3DX_DEFAULT ? 256 : width, 1, caps.MaxTextureWidth);
    UINT h = std::clamp<UINT>(height == 0 || height == D3DX_DEFAULT ? 256 : height, 1, caps.MaxTextureHeight);
    // Rounds each side up to a power of two: 100 becomes 128, while 64 stays 64. Doubling can pass
    // the device's limit, so the limit is applied again.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        UINT pw = 1, ph = 1;
        while (pw < w)
            pw <<= 1;
        while (ph < h)
            ph <<= 1;
        w = std::min(pw, caps.MaxTextureWidth);
        h = std::min(ph, caps.MaxTextureHeight);
    }
    D3DFORMAT chosen = format == D3DFMT_X8R8G8B8 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    return pDevice->CreateTexture(w, h, 1, usage, chosen, pool, ppTexture);
}

namespace {

// A transfer moves at least one pixel.
bool validRect(const RECT& r, UINT w, UINT h) {
    return isRectWithin(r, w, h) && r.left < r.right && r.top < r.bottom;
}

// Moves pixels between two locked areas of 32-bit pixels.
void transfer(BYTE* pDest, int destPitch, D3DFORMAT destFormat, LONG dw, LONG dh, const BYTE* pSrc, int srcPitch,
              D3DFORMAT srcFormat, LONG sw, LONG sh, D3DCOLOR colorKey) {
    // An X8R8G8B8 pixel has no meaningful alpha byte, so if either side has that format alpha is
    // forced to 255.
    const bool bOpaque = srcFormat == D3DFMT_X8R8G8B8 || destFormat == D3DFMT_X8R8G8B8;
    for (LONG y = 0; y < dh; ++y) {
        // Nearest sampling, rounding down: 2 source rows stretched to 4 are read as 0, 0, 1, 1,
        // and 4 shrunk to 2 as 0, 2. The product is taken in 64 bits so that large sizes cannot
        // overflow it.
        LONG sy = (dh == sh) ? y : static_cast<LONG>((static_cast<std::int64_t>(y) * sh) / dh);
        const BYTE* srcRow = pSrc + static_cast<std::ptrdiff_t>(sy) * srcPitch;
        auto* destRow = reinterpret_cast<std::uint32_t*>(pDest + static_cast<std::ptrdiff_t>(y) * destPitch);
        for (LONG x = 0; x < dw; ++x) {
            LONG sx = (dw == sw) ? x : static_cast<LONG>((static_cast<std::int64_t>(x) * sw) / dw);
            std::uint32_t p;
            // Caller memory need not be aligned for 32-bit reads, hence the memcpy.
            std::memcpy(&p, srcRow + static_cast<std::ptrdiff_t>(sx) * 4, 4);
            if (bOpaque)
                p |= 0xFF000000u;
            // Alpha was forced above, so the key gets the same treatment: key 0x00FF00FF then
            // matches pixel 0xFFFF00FF. Without forcing, the key's alpha must match too. Clearing
            // comes last so that a keyed pixel keeps alpha zero.
            if (colorKey != 0 && p == (colorKey | (bOpaque ? 0xFF000000u : 0u)))
                p = 0;
            destRow[x] = p;
        }
    }
}

} // namespace

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                  const void* pSrcMemory, D3DFORMAT srcFormat, UINT srcPitch, const PALETTEENTRY*,
                                  const RECT* pSrcRect, DWORD, D3DCOLOR colorKey) {
    // pSrcRect is required, as raw memory carries no size to default to.
    if (!pDestSurface || !pSrcMemory || !pSrcRect || !isLayerFormat(srcFormat))
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC dd;
    pDestSurface->GetDesc(&dd);
    if (!isLayerFormat(dd.Format))
        return D3DERR_INVALIDCALL;
    RECT dr = pDestRect ? *pDestRect : RECT{0, 0, static_cast<LONG>(dd.Width), static_cast<LONG>(dd.Height)};
    const RECT& sr = *pSrcRect;
    // The memory's height is unknown, so the caller must ensure that it reaches row sr.bottom - 1.
    // The width is checked against the pitch in bytes: a right edge of 64 needs at least 256.
    if (!validRect(dr, dd.Width, dd.Height) || sr.left < 0 || sr.top < 0 || sr.left >= sr.right ||
        sr.top >= sr.bottom || static_cast<UINT>(sr.right) * 4 > srcPitch)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    // transfer writes every pixel of dr and reads none of them, which is what allows an
    // overwriting lock.
    if (FAILED(pDestSurface->LockRect(&locked, &dr, LAYER_LOCK_OVERWRITE)))
        return D3DERR_INVALIDCALL;
    // Steps to the source rectangle's first pixel: (2, 3) with a pitch of 256 starts at byte 776.
    const BYTE* src = static_cast<const BYTE*>(pSrcMemory) + static_cast<std::size_t>(sr.top) * srcPitch +
                      static_cast<std::size_t>(sr.left) * 4;
    transfer(static_cast<BYTE*>(locked.pBits), locked.Pitch, dd.Format, dr.right - dr.left, dr.bottom - dr.top, src,
             static_cast<int>(srcPitch), srcFormat, sr.right - sr.left, sr.bottom - sr.top, colorKey);
    pDestSurface->UnlockRect();
    return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                   IDirect3DSurface8* pSrcSurface, const PALETTEENTRY*, const RECT* pSrcRect, DWORD,
                                   D3DCOLOR colorKey) {
    // Both surfaces stay locked during the copy, so a surface cannot be its own source.
    if (!pDestSurface || !pSrcSurface || pDestSurface == pSrcSurface)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC dd, sd;
    pDestSurface->GetDesc(&dd);
    pSrcSurface->GetDesc(&sd);
    if (!isLayerFormat(dd.Format) || !isLayerFormat(sd.Format))
        return D3DERR_INVALIDCALL;
    RECT dr = pDestRect ? *pDestRect : RECT{0, 0, static_cast<LONG>(dd.Width), static_cast<LONG>(dd.Height)};
    RECT sr = pSrcRect ? *pSrcRect : RECT{0, 0, static_cast<LONG>(sd.Width), static_cast<LONG>(sd.Height)};
    if (!validRect(dr, dd.Width, dd.Height) || !validRect(sr, sd.Width, sd.Height))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT src;
    if (FAILED(pSrcSurface->LockRect(&src, &sr, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT dst;
    if (FAILED(pDestSurface->LockRect(&dst, &dr, LAYER_LOCK_OVERWRITE))) {
        // The source is already locked here and must be released before giving up.
        pSrcSurface->UnlockRect();
        return D3DERR_INVALIDCALL;
    }
    transfer(static_cast<BYTE*>(dst.pBits), dst.Pitch, dd.Format, dr.right - dr.left, dr.bottom - dr.top,
             static_cast<const BYTE*>(src.pBits), src.Pitch, sd.Format, sr.right - sr.left, sr.bottom - sr.top,
             colorKey);
    pDestSurface->UnlockRect();
    pSrcSurface->UnlockRect();
    return D3D_OK;
}
