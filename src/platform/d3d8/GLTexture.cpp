#include "platform/d3d8/GLTexture.h"

#include "platform/d3d8/GLDevice.h"
#include "platform/d3d8/GLSurface.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t WHITE = 0x00FFFFFFu;
constexpr std::uint32_t ALPHA = 0xFF000000u;

// Whether every texel of the rectangle has all the bits of mask set.
bool allHave(std::uint32_t mask, const std::uint32_t* texels, UINT w, UINT h, UINT pitch) {
    for (UINT y = 0; y < h; ++y) {
        const std::uint32_t* row = texels + static_cast<std::size_t>(y) * pitch;
        for (UINT x = 0; x < w; ++x)
            if ((row[x] & mask) != mask)
                return false;
    }
    return true;
}

// Whether every texel of the rectangle is white, whatever its alpha.
bool allWhite(const std::uint32_t* texels, UINT w, UINT h, UINT pitch) { return allHave(WHITE, texels, w, h, pitch); }

// Whether every texel of the rectangle is a grey (red, green and blue alike),
// whatever its alpha.
bool allGrey(const std::uint32_t* texels, UINT w, UINT h, UINT pitch) {
    for (UINT y = 0; y < h; ++y) {
        const std::uint32_t* row = texels + static_cast<std::size_t>(y) * pitch;
        for (UINT x = 0; x < w; ++x) {
            const std::uint32_t t = row[x];
            if (((t >> 16) & 0xFFu) != (t & 0xFFu) || ((t >> 8) & 0xFFu) != (t & 0xFFu))
                return false;
        }
    }
    return true;
}

// Zero texels enough for any rectangle of w x h.
const std::uint32_t* zeros(std::size_t count) {
    static std::vector<std::uint32_t> buffer;
    if (buffer.size() < count)
        buffer.assign(count, 0u);
    return buffer.data();
}

// The narrowest store that holds every texel of the rectangle exactly.
GLTexture::Store storeFor(const std::uint32_t* texels, UINT width, UINT height, UINT pitch) {
    if (allWhite(texels, width, height, pitch))
        return GLTexture::Store::White;
    return allGrey(texels, width, height, pitch) ? GLTexture::Store::Grey : GLTexture::Store::Full;
}

// Whether the store holds every texel of the rectangle exactly.
bool holds(GLTexture::Store store, const std::uint32_t* texels, UINT w, UINT h, UINT pitch) {
    switch (store) {
    case GLTexture::Store::White:
        return allWhite(texels, w, h, pitch);
    case GLTexture::Store::Grey:
        return allGrey(texels, w, h, pitch);
    default:
        return true;
    }
}

// The bytes a store keeps for each texel.
std::size_t bytesPerTexel(GLTexture::Store store) {
    return store == GLTexture::Store::White ? 1 : store == GLTexture::Store::Grey ? 2 : 4;
}

// The GL format of a one- or two-channel store: the alpha of a white one, or
// the grey and the alpha of a grey one.
GLenum narrowFormat(GLTexture::Store store) { return store == GLTexture::Store::White ? GL_RED : GL_RG; }

// The rectangle's texels as a one- or two-channel store keeps them (rows of
// w), bytesPerTexel each.
std::vector<std::uint8_t> narrowed(GLTexture::Store store, const std::uint32_t* texels, UINT w, UINT h,
                                   UINT pitch) {
    const std::size_t n = bytesPerTexel(store);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * n);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            const std::uint32_t t = texels[static_cast<std::size_t>(y) * pitch + x];
            std::size_t at = (static_cast<std::size_t>(y) * w + x) * n;
            if (n == 2)
                out[at++] = static_cast<std::uint8_t>(t);
            out[at] = static_cast<std::uint8_t>(t >> 24);
        }
    return out;
}

// The texels of a one- or two-channel store, read back as bytes (rows of
// w), made whole again: white with the alpha, or the grey with its alpha.
void widen(GLTexture::Store store, const std::uint8_t* bytes, UINT w, UINT h, std::uint32_t* out, UINT pitch) {
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            std::uint32_t texel;
            if (store == GLTexture::Store::White) {
                texel = static_cast<std::uint32_t>(bytes[i]) << 24 | WHITE;
            } else {
                const std::uint32_t grey = bytes[i * 2];
                texel = static_cast<std::uint32_t>(bytes[i * 2 + 1]) << 24 | grey << 16 | grey << 8 | grey;
            }
            out[static_cast<std::size_t>(y) * pitch + x] = texel;
        }
}

// The smallest of full, full / 2, full / 4, ... (whole numbers only) that is
// at least need.
UINT extentFor(UINT full, UINT need) {
    UINT e = full;
    while (e % 2 == 0 && e / 2 >= std::max<UINT>(need, 1))
        e /= 2;
    return e;
}

// The part of the rectangle past which every texel is zero: the column and
// row just right of and below its last non-zero texel (0, 0 when all are zero).
void nonZeroExtent(const std::uint32_t* texels, UINT w, UINT h, UINT pitch, UINT& right, UINT& bottom) {
    right = bottom = 0;
    for (UINT y = 0; y < h; ++y) {
        const std::uint32_t* row = texels + static_cast<std::size_t>(y) * pitch;
        UINT x = w;
        while (x > 0 && row[x - 1] == 0)
            --x;
        if (x > 0) {
            right = std::max(right, x);
            bottom = y + 1;
        }
    }
}

// The part of r within a w x h store; empty (all zero) when none is.
RECT within(const RECT& r, UINT w, UINT h) {
    RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, static_cast<LONG>(w)),
           std::min<LONG>(r.bottom, static_cast<LONG>(h))};
    if (c.left >= c.right || c.top >= c.bottom)
        return RECT{0, 0, 0, 0};
    return c;
}

bool isEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

long long area(const RECT& r) {
    return isEmpty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// The largest rectangle of fully opaque texels that has the block's top-left
// corner as its own, in the block's coordinates (empty when that texel is not
// opaque). An image drawn into the corner of a larger texture has its own
// area as this rectangle.
RECT opaqueFromCorner(const std::uint32_t* texels, UINT w, UINT h, UINT pitch) {
    RECT best{0, 0, 0, 0};
    UINT run = w; // the opaque run every row so far starts with
    for (UINT y = 0; y < h && run > 0; ++y) {
        const std::uint32_t* row = texels + static_cast<std::size_t>(y) * pitch;
        UINT n = 0;
        while (n < run && (row[n] & ALPHA) == ALPHA)
            ++n;
        run = n;
        RECT r{0, 0, static_cast<LONG>(run), static_cast<LONG>(y + 1)};
        if (area(r) > area(best))
            best = r;
    }
    return best;
}

// Two rectangles of opaque texels as one: their union where it is a
// rectangle itself, else the larger.
RECT joined(const RECT& a, const RECT& b) {
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const bool bRows = a.top == b.top && a.bottom == b.bottom && a.left <= b.right && b.left <= a.right;
    const bool bColumns = a.left == b.left && a.right == b.right && a.top <= b.bottom && b.top <= a.bottom;
    const bool bContains = (a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom) ||
                           (b.left <= a.left && b.top <= a.top && b.right >= a.right && b.bottom >= a.bottom);
    if (bRows || bColumns || bContains)
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    return area(a) >= area(b) ? a : b;
}

// The largest part of r that lies outside cut: one of the strips of r above,
// below, left and right of it (r itself when they do not meet).
RECT outside(const RECT& r, const RECT& cut) {
    if (cut.left >= r.right || cut.right <= r.left || cut.top >= r.bottom || cut.bottom <= r.top)
        return r;
    const RECT strips[4] = {{r.left, r.top, r.right, std::max(r.top, cut.top)},
                            {r.left, std::min(r.bottom, cut.bottom), r.right, r.bottom},
                            {r.left, r.top, std::max(r.left, cut.left), r.bottom},
                            {std::min(r.right, cut.right), r.top, r.right, r.bottom}};
    RECT best{0, 0, 0, 0};
    for (const RECT& strip : strips)
        if (area(strip) > area(best))
            best = strip;
    return best;
}

// The store size one axis of a batch needs: the reach's last index inside
// it, and, where wrapping reads index -1, a last column (or row) that holds
// the zero the whole texture's last one holds.
UINT extentForReach(const GLTexture::Reach& r, UINT full, UINT content) {
    if (r.first < -1 || r.last > static_cast<long long>(full) - 1)
        return full;
    long long need = std::max<long long>(r.last + 1, 1);
    if (r.first == -1 && r.bWrap)
        need = std::max<long long>(need, static_cast<long long>(content) + 1);
    return extentFor(full, static_cast<UINT>(std::min<long long>(need, full)));
}

} // namespace

std::size_t GLTexture::allStoredBytes = 0;

GLTexture::GLTexture(GLDevice* pDevice, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : width(width), height(height), format(format), usage(usage), pool(pool), pDevice(pDevice),
      alphaBlocks(width, height) {
    storeW = extentFor(width, 0);
    storeH = extentFor(height, 0);
    if (pDevice)
        pDevice->addTexture(this);
}

GLTexture::~GLTexture() {
    if (pDevice) {
        pDevice->removeTexture(this);
        deleteGlNames();
    }
}

void GLTexture::deleteGlNames() {
    if (!glName && retired.empty())
        return;
    pDevice->makeCurrent();
    if (glName)
        glDeleteTextures(1, &glName);
    allStoredBytes -= glBytes;
    for (const Retired& r : retired) {
        glDeleteTextures(1, &r.name);
        allStoredBytes -= r.bytes;
    }
    glName = 0;
    glBytes = 0;
    glStore = Store::None;
    retired.clear();
}

void GLTexture::releaseIdleNames(std::uint64_t frame) {
    for (auto r = retired.begin(); r != retired.end();) {
        if (r->drawnFrame + IDLE_FRAMES < frame) {
            glDeleteTextures(1, &r->name);
            allStoredBytes -= r->bytes;
            r = retired.erase(r);
        } else {
            ++r;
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
    UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    staging = std::make_unique_for_overwrite<std::uint32_t[]>(std::max<std::size_t>(static_cast<std::size_t>(w) * h, 1));
    // Only a caller that writes every texel of the rectangle may skip its old texels.
    if (!(flags & LAYER_LOCK_OVERWRITE) || (flags & D3DLOCK_READONLY))
        readTexels(r, staging.get(), w);
    bLocked = true;
    lockedRect = r;
    lockFlags = flags;
    pLockedRect->Pitch = static_cast<int>(w * 4);
    pLockedRect->pBits = staging.get();
    return D3D_OK;
}

HRESULT GLTexture::UnlockRect(UINT level) {
    if (level != 0 || !bLocked)
        return D3DERR_INVALIDCALL;
    bLocked = false;
    const RECT& r = lockedRect;
    if (!(lockFlags & D3DLOCK_READONLY) && r.left < r.right && r.top < r.bottom)
        writeTexels(r, staging.get(), static_cast<UINT>(r.right - r.left));
    staging.reset();
    return D3D_OK;
}

void GLTexture::readTexels(const RECT& r, std::uint32_t* out, UINT pitch) {
    UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    if (w == 0 || h == 0)
        return;
    if (!mirror.empty() || !glName) {
        const std::vector<std::uint32_t>& from = mirror.empty() ? kept : mirror;
        for (UINT y = 0; y < h; ++y) {
            std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
            if (from.empty())
                std::fill(row, row + w, 0u);
            else
                std::memcpy(row, &from[static_cast<std::size_t>(r.top + y) * width + r.left], w * 4);
        }
        return;
    }
    // Texels beyond the store are zero; the rest come from GL.
    const RECT in = within(r, storeW, storeH);
    if (in.left != r.left || in.top != r.top || in.right != r.right || in.bottom != r.bottom)
        for (UINT y = 0; y < h; ++y)
            std::fill(out + static_cast<std::size_t>(y) * pitch, out + static_cast<std::size_t>(y) * pitch + w, 0u);
    if (isEmpty(in))
        return;
    const UINT iw = static_cast<UINT>(in.right - in.left), ih = static_cast<UINT>(in.bottom - in.top);
    std::uint32_t* at = out + static_cast<std::size_t>(in.top - r.top) * pitch + static_cast<std::size_t>(in.left - r.left);
    if (pDevice)
        pDevice->makeCurrent();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pDevice) {
        // No device to lend a framebuffer: the whole store, then the rectangle.
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(storeW) * storeH);
        glBindTexture(GL_TEXTURE_2D, glName);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (glStore == Store::Full) {
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, whole.data());
        } else {
            std::vector<std::uint8_t> bytes(whole.size() * bytesPerTexel(glStore));
            glGetTexImage(GL_TEXTURE_2D, 0, narrowFormat(glStore), GL_UNSIGNED_BYTE, bytes.data());
            widen(glStore, bytes.data(), storeW, storeH, whole.data(), storeW);
        }
        for (UINT y = 0; y < ih; ++y)
            std::memcpy(at + static_cast<std::size_t>(y) * pitch,
                        &whole[static_cast<std::size_t>(in.top + y) * storeW + in.left], iw * 4);
        return;
    }
    pDevice->bindReadTexture(glName);
    if (glStore != Store::Full) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(iw) * ih * bytesPerTexel(glStore));
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(in.left, in.top, static_cast<GLsizei>(iw), static_cast<GLsizei>(ih),
                     narrowFormat(glStore), GL_UNSIGNED_BYTE, bytes.data());
        widen(glStore, bytes.data(), iw, ih, at, pitch);
    } else {
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch));
        glReadPixels(in.left, in.top, static_cast<GLsizei>(iw), static_cast<GLsizei>(ih), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, at);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    pDevice->unbindReadTexture();
}

void GLTexture::createStore(Store store, const std::uint32_t* texels, bool bAllocateOnly) {
    if (!glName)
        glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_2D, glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // An X8R8G8B8 texture is opaque whatever its texels hold.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, format == D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA};
    if (store == Store::White)
        swizzle[0] = swizzle[1] = swizzle[2] = GL_ONE, swizzle[3] = format == D3DFMT_X8R8G8B8 ? GL_ONE : GL_RED;
    if (store == Store::Grey)
        swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = format == D3DFMT_X8R8G8B8 ? GL_ONE : GL_GREEN;
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLsizei w = static_cast<GLsizei>(storeW), h = static_cast<GLsizei>(storeH);
    // A white texture has no zero texel, so its store is always whole.
    if (store != Store::Full) {
        std::vector<std::uint8_t> bytes;
        if (texels && !bAllocateOnly)
            bytes = narrowed(store, texels, storeW, storeH, width);
        else if (!bAllocateOnly)
            bytes.assign(static_cast<std::size_t>(storeW) * storeH * bytesPerTexel(store), 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, store == Store::White ? GL_R8 : GL_RG8, w, h, 0, narrowFormat(store),
                     GL_UNSIGNED_BYTE, bytes.empty() ? nullptr : bytes.data());
    } else {
        const void* data = nullptr;
        if (texels && !bAllocateOnly) {
            data = texels;
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width));
        } else if (!bAllocateOnly) {
            data = zeros(static_cast<std::size_t>(storeW) * storeH);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glStore = store;
    allStoredBytes -= glBytes;
    glBytes = static_cast<std::size_t>(storeW) * storeH * bytesPerTexel(store);
    allStoredBytes += glBytes;
}

void GLTexture::growStore(UINT w, UINT h) {
    w = std::max(w, storeW);
    h = std::max(h, storeH);
    if (w == storeW && h == storeH)
        return;
    if (!glName) {
        storeW = w;
        storeH = h;
        return;
    }
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * height);
    RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    readTexels(all, whole.data(), width);
    storeW = w;
    storeH = h;
    createStore(glStore, whole.data());
}

void GLTexture::holdReach(const Reach& x, const Reach& y) {
    growStore(extentForReach(x, width, contentW), extentForReach(y, height, contentH));
}

void GLTexture::uploadRect(const RECT& whole, const std::uint32_t* all, UINT pitch) {
    const RECT r = within(whole, storeW, storeH);
    if (isEmpty(r))
        return;
    const std::uint32_t* texels =
        all + static_cast<std::size_t>(r.top - whole.top) * pitch + static_cast<std::size_t>(r.left - whole.left);
    UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    glBindTexture(GL_TEXTURE_2D, glName);
    if (glStore != Store::Full) {
        std::vector<std::uint8_t> bytes = narrowed(glStore, texels, w, h, pitch);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                        narrowFormat(glStore), GL_UNSIGNED_BYTE, bytes.data());
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch));
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, texels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
}

void GLTexture::zeroOutside(const RECT& whole) {
    const LONG w = static_cast<LONG>(storeW), h = static_cast<LONG>(storeH);
    const RECT r = within(whole, storeW, storeH);
    const RECT around[4] = {{0, 0, w, r.top}, {0, r.bottom, w, h}, {0, r.top, r.left, r.bottom}, {r.right, r.top, w, r.bottom}};
    for (const RECT& strip : around)
        if (!isEmpty(strip))
            uploadRect(strip, zeros(static_cast<std::size_t>(storeW) * storeH), static_cast<UINT>(strip.right - strip.left));
}

void GLTexture::writeTexels(const RECT& r, const std::uint32_t* texels, UINT pitch) {
    UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    const bool bWhole = r.left == 0 && r.top == 0 && w == width && h == height;
    // The opaque rectangle gains the write's own opaque corner; it loses
    // what the write covers unless all of that was written opaque.
    RECT corner = opaqueFromCorner(texels, w, h, pitch);
    const bool bAllOpaque = area(corner) == static_cast<long long>(w) * h;
    corner.left += r.left, corner.right += r.left, corner.top += r.top, corner.bottom += r.top;
    opaqueRect = joined(bAllOpaque ? opaqueRect : outside(opaqueRect, r), corner);
    alphaBlocks.written(r, texels, pitch);
    // Where the new texels are not zero, every later store must reach.
    UINT right = 0, bottom = 0;
    nonZeroExtent(texels, w, h, pitch, right, bottom);
    if (right > 0) {
        contentW = std::max(contentW, static_cast<UINT>(r.left) + right);
        contentH = std::max(contentH, static_cast<UINT>(r.top) + bottom);
    }
    if (!pDevice) {
        // No GL context of its own: the texels wait in memory for the next draw.
        if (glName) {
            std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * height);
            RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
            readTexels(all, whole.data(), width);
            glDeleteTextures(1, &glName);
            glName = 0;
            glStore = Store::None;
            allStoredBytes -= glBytes;
            glBytes = 0;
            kept = std::move(whole);
        }
        if (kept.empty())
            kept.assign(static_cast<std::size_t>(width) * height, 0u);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(&kept[static_cast<std::size_t>(r.top + y) * width + r.left], texels + static_cast<std::size_t>(y) * pitch,
                        w * 4);
        return;
    }
    pDevice->makeCurrent();
    if (glName && pDevice->isCurrentFrame(drawnFrame))
        renameForWrite();
    if (!mirror.empty())
        for (UINT y = 0; y < h; ++y)
            std::memcpy(&mirror[static_cast<std::size_t>(r.top + y) * width + r.left],
                        texels + static_cast<std::size_t>(y) * pitch, w * 4);
    if (!glName && kept.empty()) {
        // The first texels: a whole image goes up in the store it needs; the
        // rest of a partly written texture stays zero, which a white store
        // cannot hold.
        growStore(extentFor(width, contentW), extentFor(height, contentH));
        if (bWhole && pitch == width) {
            createStore(storeFor(texels, w, h, pitch), texels);
            return;
        }
        createStore(allGrey(texels, w, h, pitch) ? Store::Grey : Store::Full, nullptr, true);
        zeroOutside(r);
        uploadRect(r, texels, pitch);
        return;
    }
    glTexture();
    growStore(extentFor(width, contentW), extentFor(height, contentH));
    if (holds(glStore, texels, w, h, pitch)) {
        uploadRect(r, texels, pitch);
        return;
    }
    // The store is too narrow for the new texels: widen it with them.
    if (!mirror.empty()) {
        createStore(storeFor(mirror.data(), width, height, width), mirror.data());
        return;
    }
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * height);
    RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    readTexels(all, whole.data(), width);
    for (UINT y = 0; y < h; ++y)
        std::memcpy(&whole[static_cast<std::size_t>(r.top + y) * width + r.left], texels + static_cast<std::size_t>(y) * pitch,
                    w * 4);
    createStore(storeFor(whole.data(), width, height, width), whole.data());
}

void GLTexture::renameForWrite() {
    auto free = std::find_if(retired.begin(), retired.end(),
                             [&](const Retired& r) { return !pDevice->isCurrentFrame(r.drawnFrame); });
    if (free == retired.end() && glNameCount() >= MAX_GL_NAMES)
        return;
    if (mirror.empty()) {
        // Reading the texels back only waits for draws that write them.
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * height);
        RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        readTexels(all, whole.data(), width);
        mirror = std::move(whole);
    }
    Retired old{glName, glStore, drawnFrame, glBytes};
    if (free != retired.end()) {
        glName = free->name;
        glBytes = free->bytes;
        *free = old;
    } else {
        glName = 0;
        glBytes = 0;
        retired.push_back(old);
    }
    drawnFrame = 0;
    createStore(storeFor(mirror.data(), width, height, width), mirror.data());
}

unsigned GLTexture::glTexture() {
    if (!glName) {
        growStore(extentFor(width, contentW), extentFor(height, contentH));
        if (kept.empty()) {
            createStore(Store::Full, nullptr);
        } else {
            createStore(storeFor(kept.data(), width, height, width), kept.data());
            kept.clear();
            kept.shrink_to_fit();
        }
    }
    return glName;
}

void GLTexture::detach() {
    if (!mirror.empty()) {
        kept = std::move(mirror);
        mirror.clear();
    } else if (glName) {
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * height);
        RECT all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        readTexels(all, whole.data(), width);
        kept = std::move(whole);
    }
    deleteGlNames();
    drawnFrame = 0;
    pDevice = nullptr;
}

bool GLTexture::opaqueWithin(const Reach& x, const Reach& y) const {
    // Opaque throughout (an X8R8G8B8 texture always is), it is opaque
    // wherever a draw reads, wrapped or clamped.
    if (format == D3DFMT_X8R8G8B8 || (opaqueRect.left == 0 && opaqueRect.top == 0 &&
                                      opaqueRect.right == static_cast<LONG>(width) &&
                                      opaqueRect.bottom == static_cast<LONG>(height)))
        return true;
    // Indices beyond the edges (wrapped around or clamped) are not looked at.
    return x.first >= opaqueRect.left && x.last < opaqueRect.right && y.first >= opaqueRect.top &&
           y.last < opaqueRect.bottom && x.first <= x.last && y.first <= y.last;
}

RECT GLTexture::visibleWithin(const RECT& r) const {
    if (format == D3DFMT_X8R8G8B8)
        return r;
    return alphaBlocks.visibleWithin(r);
}
