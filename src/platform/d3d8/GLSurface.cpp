/*
 * Gives three kinds of pixel storage one surface interface, with each method choosing its source
 * by kind. An image owns its texels for life, a texture level passes locking on to its texture,
 * and the back buffer borrows a copy in memory between LockRect and UnlockRect. The two kinds that
 * stand for something else hold a reference on it until the surface is destroyed. Locks must be
 * paired, since a second lock or a stray unlock is refused.
 */
#include "platform/d3d8/GLSurface.h"

#include "platform/d3d8/GLDevice.h"
#include "platform/d3d8/GLTexture.h"

bool isLayerFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

bool isRectWithin(const RECT& r, UINT width, UINT height) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           r.right <= static_cast<LONG>(width) && r.bottom <= static_cast<LONG>(height);
}

GLSurface* GLSurface::makeImage(UINT width, UINT height, D3DFORMAT format) {
    GLSurface* s = new GLSurface(Kind::Image);
    s->imageWidth = width;
    s->imageHeight = height;
    s->imageFormat = format;
    s->pixels.assign(static_cast<std::size_t>(width) * height, 0u);
    return s;
}

GLSurface* GLSurface::makeTextureLevel(GLTexture* pTexture) {
    GLSurface* s = new GLSurface(Kind::TextureLevel);
    s->pTexture = pTexture;
    pTexture->AddRef();
    return s;
}

GLSurface* GLSurface::makeBackBuffer(GLDevice* pDevice) {
    GLSurface* s = new GLSurface(Kind::BackBuffer);
    s->pDevice = pDevice;
    pDevice->AddRef();
    return s;
}

GLSurface::~GLSurface() {
    if (pTexture)
        pTexture->Release();
    if (pDevice)
        pDevice->Release();
}

ULONG GLSurface::AddRef() { return ++refs; }

ULONG GLSurface::Release() {
    // The count is copied first because the member is gone once the object deletes itself.
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

UINT GLSurface::width() const {
    switch (kind) {
    case Kind::TextureLevel:
        return pTexture->width;
    case Kind::BackBuffer:
        return pDevice->backBufferWidth();
    default:
        return imageWidth;
    }
}

UINT GLSurface::height() const {
    switch (kind) {
    case Kind::TextureLevel:
        return pTexture->height;
    case Kind::BackBuffer:
        return pDevice->backBufferHeight();
    default:
        return imageHeight;
    }
}

D3DFORMAT GLSurface::format() const {
    switch (kind) {
    case Kind::TextureLevel:
        return pTexture->format;
    case Kind::BackBuffer:
        return pDevice->backBufferFormat();
    default:
        return imageFormat;
    }
}

HRESULT GLSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    UINT w = width(), h = height();
    DWORD usage = kind == Kind::BackBuffer ? D3DUSAGE_RENDERTARGET : 0;
    D3DPOOL pool = kind == Kind::TextureLevel ? pTexture->pool
                   : kind == Kind::Image      ? D3DPOOL_SYSTEMMEM
                                              : D3DPOOL_DEFAULT;
    *pDesc = D3DSURFACE_DESC{format(), D3DRTYPE_SURFACE, usage, pool, w * h * 4, D3DMULTISAMPLE_NONE, w, h};
    return D3D_OK;
}

HRESULT GLSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) {
    // The lock state lives in the texture, so all surfaces made from one texture share a single
    // lock, and this object's own lock fields stay unused.
    if (kind == Kind::TextureLevel)
        return pTexture->LockRect(0, pLockedRect, pRect, flags);
    if (!pLockedRect || bLocked)
        return D3DERR_INVALIDCALL;
    UINT w = width(), h = height();
    RECT r = pRect ? *pRect : RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    if (!isRectWithin(r, w, h))
        return D3DERR_INVALIDCALL;
    // No rectangle is passed, and this happens whatever the flags, so even a small lock pays for
    // the read.
    if (kind == Kind::BackBuffer)
        pDevice->readBackBuffer(pixels);
    bLocked = true;
    lockedRect = r;
    lockFlags = flags;
    pLockedRect->Pitch = static_cast<int>(w * 4);
    // Rows keep the full surface width even for a partial lock. With w = 640, left = 10 and top =
    // 2, the pointer starts 1290 texels in and the pitch is 2560 bytes.
    pLockedRect->pBits = pixels.data() + static_cast<std::size_t>(r.top) * w + r.left;
    return D3D_OK;
}

HRESULT GLSurface::UnlockRect() {
    if (kind == Kind::TextureLevel)
        return pTexture->UnlockRect(0);
    if (!bLocked)
        return D3DERR_INVALIDCALL;
    bLocked = false;
    if (kind == Kind::BackBuffer) {
        // Only the locked rectangle goes back, with w as the row stride in texels; a read-only
        // lock sends nothing.
        if (!(lockFlags & D3DLOCK_READONLY)) {
            UINT w = width();
            pDevice->writeBackBuffer(pixels.data() + static_cast<std::size_t>(lockedRect.top) * w + lockedRect.left,
                                     lockedRect, w);
        }
        // The copy is dropped after every back buffer lock, so the pointer LockRect gave out is
        // dead from here. An image skips this and keeps its texels.
        pixels.clear();
        pixels.shrink_to_fit();
    }
    return D3D_OK;
}
