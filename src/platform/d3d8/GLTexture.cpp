#include "platform/d3d8/GLTexture.h"

#include "platform/d3d8/GLDevice.h"
#include "platform/d3d8/GLSurface.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>

GLTexture::GLTexture(GLDevice* pDevice, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : width(width), height(height), format(format), usage(usage), pool(pool),
      texels(static_cast<std::size_t>(width) * height, 0u), pDevice(pDevice) {
    dirty = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (pDevice)
        pDevice->addTexture(this);
}

GLTexture::~GLTexture() {
    if (pDevice) {
        pDevice->removeTexture(this);
        if (glName) {
            pDevice->makeCurrent();
            glDeleteTextures(1, &glName);
        }
    }
}

ULONG GLTexture::AddRef() { return ++refs; }

ULONG GLTexture::Release() {
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT GLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* pDesc) {
    if (level != 0 || !pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, pool, width * height * 4, D3DMULTISAMPLE_NONE,
                             width, height};
    return D3D_OK;
}

HRESULT GLTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** ppSurfaceLevel) {
    if (level != 0 || !ppSurfaceLevel)
        return D3DERR_INVALIDCALL;
    *ppSurfaceLevel = GLSurface::makeTextureLevel(this);
    return D3D_OK;
}

HRESULT GLTexture::LockRect(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) {
    if (level != 0 || !pLockedRect || bLocked)
        return D3DERR_INVALIDCALL;
    RECT r = pRect ? *pRect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (!isRectWithin(r, width, height))
        return D3DERR_INVALIDCALL;
    // A draw still gathered may read this texture: send it before the texels change.
    if (pDevice && !(flags & D3DLOCK_READONLY))
        pDevice->flush();
    bLocked = true;
    lockedRect = r;
    lockFlags = flags;
    pLockedRect->Pitch = static_cast<int>(width * 4);
    pLockedRect->pBits = texels.data() + static_cast<std::size_t>(r.top) * width + r.left;
    return D3D_OK;
}

HRESULT GLTexture::UnlockRect(UINT level) {
    if (level != 0 || !bLocked)
        return D3DERR_INVALIDCALL;
    bLocked = false;
    if (!(lockFlags & D3DLOCK_READONLY))
        markDirty(lockedRect);
    return D3D_OK;
}

void GLTexture::markDirty(const RECT& rect) {
    RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
           std::min<LONG>(rect.right, static_cast<LONG>(width)), std::min<LONG>(rect.bottom, static_cast<LONG>(height))};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    if (!bDirty) {
        dirty = r;
        bDirty = true;
        return;
    }
    dirty.left = std::min(dirty.left, r.left);
    dirty.top = std::min(dirty.top, r.top);
    dirty.right = std::max(dirty.right, r.right);
    dirty.bottom = std::max(dirty.bottom, r.bottom);
}

unsigned GLTexture::glTexture() {
    if (!glName) {
        glGenTextures(1, &glName);
        glBindTexture(GL_TEXTURE_2D, glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (format == D3DFMT_X8R8G8B8)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        bDirty = false;
        return glName;
    }
    if (bDirty) {
        glBindTexture(GL_TEXTURE_2D, glName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width));
        glTexSubImage2D(GL_TEXTURE_2D, 0, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top,
                        GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        texels.data() + static_cast<std::size_t>(dirty.top) * width + dirty.left);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        bDirty = false;
    }
    return glName;
}

void GLTexture::detach() {
    if (glName)
        glDeleteTextures(1, &glName);
    glName = 0;
    bDirty = true;
    dirty = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    pDevice = nullptr;
}
