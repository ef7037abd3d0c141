#include "platform/d3d8/GLDevice.h"

#include "platform/d3d8/GLSurface.h"
#include "platform/d3d8/GLTexture.h"
#include "platform/d3d8/GLVertexBuffer.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

constexpr std::size_t MAX_BATCH_VERTICES = 65536;
constexpr std::size_t STREAM_BUFFER_BYTES = 64 * 1024;

D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

bool isIdentity(const D3DMATRIX& m) {
    D3DMATRIX i = identityMatrix();
    return std::memcmp(&m, &i, sizeof m) == 0;
}

void multiply(float* out, const D3DMATRIX& a, const D3DMATRIX& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

GLenum blendFactor(DWORD blend, bool bSource) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case 12: // both source alpha
        return bSource ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case 13: // both inverse source alpha
        return bSource ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    default:
        return bSource ? GL_ONE : GL_ZERO;
    }
}

GLint addressMode(DWORD address) {
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLint filterMode(DWORD filter) {
    return (filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC) ? GL_LINEAR : GL_NEAREST;
}

// The vertices that primitiveCount primitives of the type read (0 for an
// unknown type), counted wide enough that no count can wrap it.
std::uint64_t verticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    const std::uint64_t n = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

// Byte offsets of the parts of a vertex of the given format; -1 when absent.
struct VertexLayout {
    int position = -1, color = -1, texCoord = -1;
    bool bValid = false;
};

VertexLayout layoutOf(DWORD fvf) {
    VertexLayout l;
    constexpr DWORD positionMask = 0x00E;
    if ((fvf & positionMask) != D3DFVF_XYZ)
        return l;
    int offset = 12;
    l.position = 0;
    if (fvf & 0x010) // normal
        offset += 12;
    if (fvf & 0x020) // point size
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.color = offset;
        offset += 4;
    }
    if (fvf & 0x080) // specular
        offset += 4;
    if (((fvf >> 8) & 0xF) > 0)
        l.texCoord = offset;
    l.bValid = true;
    return l;
}

} // namespace

GLDevice::GLDevice(HWND hWindow, const D3DPRESENT_PARAMETERS& presentation, const D3DCAPS8& deviceCaps)
    : pWindow(hWindow), params(presentation), caps(deviceCaps) {
    SDL_Window* window = static_cast<SDL_Window*>(pWindow);
    if (!window)
        return;
    glContext = SDL_GL_CreateContext(window);
    if (!glContext)
        return;
    makeCurrent();

    if (!programs.prepare())
        return;

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, x)));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, u)));
    glGenSamplers(1, &sampler);
    glBindSampler(0, sampler);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    if (!createTarget())
        return;
    setDefaultStates();
    presentationChanged();
    chooseFramebuffer();
    fitTarget();
    // Room for the largest batches of a busy wave: a vector that grows in the
    // middle of a game leaves its old block behind in the heap.
    batch.reserve(16384);
    bReady = true;
}

GLDevice::~GLDevice() {
    if (!glContext)
        return;
    makeCurrent();
    if (pStageTexture)
        pStageTexture->Release();
    if (pStream)
        pStream->Release();
    for (GLTexture* t : std::vector<GLTexture*>(textures.begin(), textures.end()))
        t->detach();
    textures.clear();
    glDeleteSamplers(1, &sampler);
    if (readFbo)
        glDeleteFramebuffers(1, &readFbo);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    programs.release();
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(pWindow), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
}

ULONG GLDevice::AddRef() {
    return ++refs;
}

ULONG GLDevice::Release() {
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

void GLDevice::makeCurrent() {
    if (glContext && SDL_GL_GetCurrentContext() != glContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(pWindow), static_cast<SDL_GLContext>(glContext));
}

void GLDevice::bindReadTexture(unsigned name) {
    if (!readFbo)
        glGenFramebuffers(1, &readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void GLDevice::unbindReadTexture() {
    // Left attached, a deleted texture would keep its storage alive.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer());
}

void GLDevice::writeAllChannels() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    sent.colorMask = 0xF;
}

void GLDevice::removeTexture(GLTexture* pTexture) {
    textures.erase(pTexture);
    if (pStageTexture == pTexture)
        pStageTexture = nullptr;
}

bool GLDevice::createTarget() {
    if (!fbo)
        glGenFramebuffers(1, &fbo);
    if (!target)
        glGenTextures(1, &target);
    params.BackBufferWidth = std::max<UINT>(params.BackBufferWidth, 1);
    params.BackBufferHeight = std::max<UINT>(params.BackBufferHeight, 1);
    bTargetStored = false;
    return storeTarget();
}

bool GLDevice::storeTarget() {
    UINT w = params.BackBufferWidth, h = params.BackBufferHeight;
    if (!target)
        glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glDisable(GL_SCISSOR_TEST);
    writeAllChannels();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bStateDirty = true;
    bTargetStored = true;
    return true;
}

void GLDevice::fitTarget() {
    if (!bDirect) {
        if (!bTargetStored)
            storeTarget();
    } else if (bTargetStored) {
        // Only a texture that nothing holds gives its storage back.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
        glDeleteTextures(1, &target);
        target = 0;
        bTargetStored = false;
        bStateDirty = true;
    }
}

void GLDevice::setDefaultStates() {
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    renderStates[D3DRS_FILLMODE] = 3;
    renderStates[D3DRS_SHADEMODE] = 2;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    renderStates[D3DRS_LIGHTING] = TRUE;
    renderStates[D3DRS_COLORVERTEX] = TRUE;
    renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    renderStates[D3DRS_BLENDOP] = 1;
    for (int s = 0; s < D3D_MAX_STAGES; ++s) {
        DWORD* t = stageStates[s];
        std::fill(t, t + D3DTSS_COUNT, 0u);
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    world = view = projection = texture0 = identityMatrix();
    bWorldIdentity = true;
    multiply(viewProjection, view, projection);
    if (pStageTexture)
        pStageTexture->Release();
    pStageTexture = nullptr;
    if (pStream)
        pStream->Release();
    pStream = nullptr;
    streamStride = 0;
    fvf = 0;
    bStateDirty = true;
}

void GLDevice::chooseFramebuffer() {
    // Drawing straight into the window spares a copy of the whole picture
    // per frame; it needs the window's size and no alpha kept in the back
    // buffer. Anything else draws off screen and is scaled on Present.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(pWindow), &w, &h);
    bool bWant = params.BackBufferFormat != D3DFMT_A8R8G8B8 &&
                 w == static_cast<int>(params.BackBufferWidth) &&
                 h == static_cast<int>(params.BackBufferHeight);
    if (bWant != bDirect) {
        bDirect = bWant;
        bStateDirty = true;
    }
}

void GLDevice::presentationChanged() {
    SDL_Window* window = static_cast<SDL_Window*>(pWindow);
    if (params.Windowed) {
        SDL_SetWindowFullscreen(window, 0);
    } else {
        // Full screen is a borderless window over the whole display at the
        // desktop's own mode; the back buffer is scaled to it on Present. The
        // window is placed over the display first: a desktop without a window
        // manager never acts on the full-screen request itself, and the
        // window would keep its old size while the drawing assumed the new.
        SDL_Rect bounds{0, 0, 0, 0};
        int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    UINT interval = params.Windowed ? D3DPRESENT_INTERVAL_IMMEDIATE : params.FullScreen_PresentationInterval;
    SDL_GL_SetSwapInterval(
        interval == D3DPRESENT_INTERVAL_IMMEDIATE || interval == D3DPRESENT_INTERVAL_DEFAULT ? 0 : 1);
}

void GLDevice::simulateLoss(int polls) {
    loss = Loss::Lost;
    lostPolls = std::max(polls, 0);
}

HRESULT GLDevice::TestCooperativeLevel() {
    if (loss == Loss::Lost) {
        if (lostPolls > 0) {
            --lostPolls;
            return D3DERR_DEVICELOST;
        }
        loss = Loss::NotReset;
    }
    return loss == Loss::NotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

UINT GLDevice::GetAvailableTextureMem() {
    return 256u * 1024u * 1024u;
}

HRESULT GLDevice::GetDeviceCaps(D3DCAPS8* pCaps) {
    if (!pCaps)
        return D3DERR_INVALIDCALL;
    *pCaps = caps;
    return D3D_OK;
}

HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* pParams) {
    if (!pParams)
        return D3DERR_INVALIDCALL;
    if (loss == Loss::Lost && lostPolls > 0)
        return D3DERR_DEVICELOST;
    makeCurrent();
    endBatch();
    batchKind = Batch::None;
    params = *pParams;
    if (!createTarget())
        return D3DERR_NOTAVAILABLE;
    *pParams = params;
    setDefaultStates();
    presentationChanged();
    chooseFramebuffer();
    fitTarget();
    loss = Loss::None;
    lostPolls = 0;
    return D3D_OK;
}

HRESULT GLDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    makeCurrent();
    flush();
    SDL_Window* window = static_cast<SDL_Window*>(pWindow);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    GLint bw = static_cast<GLint>(params.BackBufferWidth), bh = static_cast<GLint>(params.BackBufferHeight);
    if (!bDirect) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        writeAllChannels();
        // The picture keeps its shape: scaled to the largest rectangle of its
        // aspect that fits the window, centred, with black bars beside it.
        GLint dw = w, dh = h;
        if (bw > 0 && bh > 0 && w > 0 && h > 0) {
            if (static_cast<long long>(w) * bh > static_cast<long long>(h) * bw)
                dw = static_cast<GLint>(static_cast<long long>(h) * bw / bh);
            else
                dh = static_cast<GLint>(static_cast<long long>(w) * bh / bw);
        }
        GLint x0 = (w - dw) / 2, y0 = (h - dh) / 2;
        if (dw != w || dh != h) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            bStateDirty = true;
        }
        glBlitFramebuffer(0, 0, bw, bh, x0, y0 + dh, x0 + dw, y0, GL_COLOR_BUFFER_BIT,
                          (dw == bw && dh == bh) ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window);
    bCopiesUnsent = false;
    ++frameSerial;
    for (GLTexture* texture : textures)
        texture->releaseIdleNames(frameSerial);
    programs.releaseCompilerIfHeld();
    // The presented picture is gone from the back buffer either way, so the
    // next frame may draw where the window's size now allows.
    chooseFramebuffer();
    fitTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
    bStateDirty = true;
    return loss == Loss::None ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT GLDevice::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface8** ppBackBuffer) {
    if (backBuffer != 0 || !ppBackBuffer)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = GLSurface::makeBackBuffer(this);
    return D3D_OK;
}

void GLDevice::SetGammaRamp(DWORD, const D3DGAMMARAMP*) {}

HRESULT GLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** ppTexture) {
    if (!ppTexture || width == 0 || height == 0 || levels > 1 || !isLayerFormat(format) ||
        width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    *ppTexture = new GLTexture(this, width, height, format, usage, pool);
    return D3D_OK;
}

HRESULT GLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD vertexFormat, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** ppVertexBuffer) {
    if (!ppVertexBuffer || length == 0)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = new GLVertexBuffer(length, usage, vertexFormat, pool);
    return D3D_OK;
}

HRESULT GLDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                     IDirect3DSurface8** ppSurface) {
    if (!ppSurface || width == 0 || height == 0 || !isLayerFormat(format))
        return D3DERR_INVALIDCALL;
    *ppSurface = GLSurface::makeImage(width, height, format);
    return D3D_OK;
}

HRESULT GLDevice::CopyRects(IDirect3DSurface8* pSource, const RECT* pSourceRects, UINT cRects,
                            IDirect3DSurface8* pDestination, const POINT* pDestPoints) {
    if (!pSource || !pDestination || pSource == pDestination)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC sd, dd;
    pSource->GetDesc(&sd);
    pDestination->GetDesc(&dd);
    if (sd.Format != dd.Format)
        return D3DERR_INVALIDCALL;
    RECT whole{0, 0, static_cast<LONG>(sd.Width), static_cast<LONG>(sd.Height)};
    UINT count = pSourceRects ? cRects : 1;
    // Check every rectangle before anything is copied.
    for (UINT i = 0; i < count; ++i) {
        RECT r = pSourceRects ? pSourceRects[i] : whole;
        POINT p = pDestPoints ? pDestPoints[i] : POINT{r.left, r.top};
        if (!isRectWithin(r, sd.Width, sd.Height) || p.x < 0 || p.y < 0 ||
            p.x + (r.right - r.left) > static_cast<LONG>(dd.Width) ||
            p.y + (r.bottom - r.top) > static_cast<LONG>(dd.Height))
            return D3DERR_INVALIDCALL;
    }
    // Each rectangle is locked on its own on both sides, so a texture gives
    // up only the texels that move and the destination's are not fetched.
    for (UINT i = 0; i < count; ++i) {
        RECT r = pSourceRects ? pSourceRects[i] : whole;
        POINT p = pDestPoints ? pDestPoints[i] : POINT{r.left, r.top};
        if (r.left == r.right || r.top == r.bottom)
            continue;
        RECT to{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
        D3DLOCKED_RECT src, dst;
        if (FAILED(pSource->LockRect(&src, &r, D3DLOCK_READONLY)))
            return D3DERR_INVALIDCALL;
        if (FAILED(pDestination->LockRect(&dst, &to, LAYER_LOCK_OVERWRITE))) {
            pSource->UnlockRect();
            return D3DERR_INVALIDCALL;
        }
        std::size_t rowBytes = static_cast<std::size_t>(r.right - r.left) * 4;
        for (LONG y = 0; y < r.bottom - r.top; ++y)
            std::memcpy(static_cast<BYTE*>(dst.pBits) + static_cast<std::size_t>(y) * dst.Pitch,
                        static_cast<const BYTE*>(src.pBits) + static_cast<std::size_t>(y) * src.Pitch,
                        rowBytes);
        pDestination->UnlockRect();
        pSource->UnlockRect();
    }
    return D3D_OK;
}

HRESULT GLDevice::BeginScene() {
    return D3D_OK;
}

HRESULT GLDevice::EndScene() {
    return D3D_OK;
}

HRESULT GLDevice::Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float, DWORD) {
    if (!(flags & D3DCLEAR_TARGET))
        return D3D_OK;
    makeCurrent();
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
    writeAllChannels();
    glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                 static_cast<float>(color >> 24) / 255.0f);
    if (!pRects || count == 0) {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        return D3D_OK;
    }
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
        LONG x1 = std::max<LONG>(pRects[i].x1, 0), y1 = std::max<LONG>(pRects[i].y1, 0);
        LONG x2 = std::min<LONG>(pRects[i].x2, static_cast<LONG>(params.BackBufferWidth));
        LONG y2 = std::min<LONG>(pRects[i].y2, static_cast<LONG>(params.BackBufferHeight));
        if (x1 >= x2 || y1 >= y2)
            continue;
        LONG rowFromBottom = bDirect ? static_cast<LONG>(params.BackBufferHeight) - y2 : y1;
        glScissor(x1, rowFromBottom, x2 - x1, y2 - y1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

HRESULT GLDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) {
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        world = *pMatrix;
        bWorldIdentity = isIdentity(world);
        return D3D_OK;
    case D3DTS_VIEW:
    case D3DTS_PROJECTION: {
        D3DMATRIX& m = state == D3DTS_VIEW ? view : projection;
        if (std::memcmp(&m, pMatrix, sizeof m) == 0)
            return D3D_OK;
        stateChanging();
        m = *pMatrix;
        multiply(viewProjection, view, projection);
        return D3D_OK;
    }
    case D3DTS_TEXTURE0:
        texture0 = *pMatrix;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT GLDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) {
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        *pMatrix = world;
        return D3D_OK;
    case D3DTS_VIEW:
        *pMatrix = view;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *pMatrix = projection;
        return D3D_OK;
    case D3DTS_TEXTURE0:
        *pMatrix = texture0;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT GLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= static_cast<DWORD>(D3DRS_COUNT))
        return D3DERR_INVALIDCALL;
    if (renderStates[state] == value)
        return D3D_OK;
    stateChanging();
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT GLDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) {
    if (state >= static_cast<DWORD>(D3DRS_COUNT) || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = renderStates[state];
    return D3D_OK;
}

HRESULT GLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) {
    if (stage >= static_cast<DWORD>(D3D_MAX_STAGES))
        return D3DERR_INVALIDCALL;
    if (stage != 0)
        return D3D_OK; // one stage is drawn
    GLTexture* t = static_cast<GLTexture*>(static_cast<IDirect3DTexture8*>(pTexture));
    if (t == pStageTexture)
        return D3D_OK;
    // The texture itself is bound per batch; only its presence picks the program.
    flush();
    if (!t != !pStageTexture)
        bStateDirty = true;
    if (t)
        t->AddRef();
    if (pStageTexture)
        pStageTexture->Release();
    pStageTexture = t;
    return D3D_OK;
}

HRESULT GLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= static_cast<DWORD>(D3D_MAX_STAGES) || type >= static_cast<DWORD>(D3DTSS_COUNT))
        return D3DERR_INVALIDCALL;
    if (stageStates[stage][type] == value)
        return D3D_OK;
    if (stage == 0)
        stateChanging();
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT GLDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) {
    if (stage >= static_cast<DWORD>(D3D_MAX_STAGES) || type >= static_cast<DWORD>(D3DTSS_COUNT) || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = stageStates[stage][type];
    return D3D_OK;
}

HRESULT GLDevice::ValidateDevice(DWORD* pNumPasses) {
    if (pNumPasses)
        *pNumPasses = 1;
    return D3D_OK;
}

HRESULT GLDevice::SetVertexShader(DWORD handle) {
    fvf = handle;
    return D3D_OK;
}

HRESULT GLDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* pStreamData, UINT stride) {
    if (streamNumber != 0)
        return D3DERR_INVALIDCALL;
    if (pStreamData)
        pStreamData->AddRef();
    if (pStream)
        pStream->Release();
    pStream = pStreamData;
    streamStride = stride;
    return D3D_OK;
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (!pStream || streamStride == 0)
        return D3DERR_INVALIDCALL;
    GLVertexBuffer* vb = static_cast<GLVertexBuffer*>(pStream);
    std::size_t start = static_cast<std::size_t>(startVertex) * streamStride;
    if (start > vb->bytes.size())
        return D3DERR_INVALIDCALL;
    UINT available = static_cast<UINT>((vb->bytes.size() - start) / streamStride);
    return draw(type, primitiveCount, vb->bytes.data() + start, available, streamStride, fvf);
}

HRESULT GLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pData,
                                  UINT stride) {
    if (!pData || stride == 0)
        return D3DERR_INVALIDCALL;
    // The caller's array is as long as the primitives need.
    UINT available = static_cast<UINT>(std::min<std::uint64_t>(verticesFor(type, primitiveCount), UINT_MAX));
    // Drawing from user memory unbinds the stream, as the interface defines.
    SetStreamSource(0, nullptr, 0);
    return draw(type, primitiveCount, static_cast<const BYTE*>(pData), available, stride, fvf);
}

HRESULT GLDevice::draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* pData, UINT available,
                       UINT stride, DWORD vertexFormat) {
    if (primitiveCount == 0)
        return D3D_OK;
    VertexLayout layout = layoutOf(vertexFormat);
    if (!layout.bValid)
        return D3DERR_INVALIDCALL;
    Batch kind;
    switch (type) {
    case D3DPT_POINTLIST:
        kind = Batch::Points;
        break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
        kind = Batch::Lines;
        break;
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        kind = Batch::Triangles;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    const std::uint64_t needed = verticesFor(type, primitiveCount);
    if (needed > available)
        return D3DERR_INVALIDCALL;
    if (kind != batchKind || batch.size() + static_cast<std::size_t>(primitiveCount) * 3 > MAX_BATCH_VERTICES)
        flush();
    batchKind = kind;

    auto fetch = [&](UINT i) {
        const BYTE* v = pData + static_cast<std::size_t>(i) * stride;
        StreamVertex out;
        float p[3];
        std::memcpy(p, v + layout.position, sizeof p);
        if (bWorldIdentity) {
            out.x = p[0], out.y = p[1], out.z = p[2];
        } else {
            const D3DMATRIX& m = world;
            float x = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
            float y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
            float z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43;
            float w = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
            if (w != 1.0f && w != 0.0f)
                x /= w, y /= w, z /= w;
            out.x = x, out.y = y, out.z = z;
        }
        out.color = 0xFFFFFFFFu;
        if (layout.color >= 0) {
            std::memcpy(&out.color, v + layout.color, 4);
            bBatchOpaqueColours = bBatchOpaqueColours && (out.color >> 24) == 0xFF;
        }
        out.u = out.v = 0.0f;
        if (layout.texCoord >= 0) {
            std::memcpy(&out.u, v + layout.texCoord, 4);
            std::memcpy(&out.v, v + layout.texCoord + 4, 4);
        }
        batch.push_back(out);
    };

    std::size_t firstNew = batch.size();
    switch (type) {
    case D3DPT_LINESTRIP:
        for (UINT i = 0; i < primitiveCount; ++i) {
            fetch(i);
            fetch(i + 1);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        for (UINT i = 0; i < primitiveCount; ++i) {
            fetch(i);
            fetch(i + 1);
            fetch(i + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 0; i < primitiveCount; ++i) {
            fetch(0);
            fetch(i + 1);
            fetch(i + 2);
        }
        break;
    default:
        for (UINT i = 0; i < needed; ++i)
            fetch(i);
        break;
    }
    if (kind == Batch::Triangles && bBatchTexelExact && pStageTexture)
        for (std::size_t i = firstNew; i + 3 <= batch.size(); i += 3)
            if (!texelExact(&batch[i])) {
                bBatchTexelExact = false;
                break;
            }
    return D3D_OK;
}

namespace {

// Whether t = sign * s + c with c - 1/2 a whole number, the same sign and c
// for all three vertices, for one sign or the other: then t sits on a texel
// centre wherever s sits on a pixel centre. The tolerance is far below the
// 1/256 texel to which the rasteriser rounds its filter weights.
bool centresMatch(const double* t, const double* s) {
    constexpr double EPSILON = 1.0 / 4096;
    for (double sign : {1.0, -1.0}) {
        double k = std::floor(t[0] - sign * s[0]);
        bool bMatch = true;
        for (int i = 0; i < 3 && bMatch; ++i)
            bMatch = std::fabs(t[i] - sign * s[i] - 0.5 - k) <= EPSILON;
        if (bMatch)
            return true;
    }
    return false;
}

} // namespace

bool GLDevice::texelExact(const StreamVertex* v) const {
    const float* m = viewProjection;
    double x0 = v[0].x, y0 = v[0].y, z0 = v[0].z;
    double w = x0 * m[3] + y0 * m[7] + z0 * m[11] + m[15];
    // Behind the eye, or not finite: leave it to the filter.
    if (!(w > 0) || !std::isfinite(w))
        return false;
    double halfWidth = params.BackBufferWidth / 2.0, halfHeight = params.BackBufferHeight / 2.0;
    double toPixelX = halfWidth / w, toPixelY = halfHeight / w;
    double texW = pStageTexture->width, texH = pStageTexture->height;
    double sx[3], sy[3], tu[3], tv[3];
    for (int i = 0; i < 3; ++i) {
        double x = v[i].x, y = v[i].y, z = v[i].z;
        // A depth that varies over the triangle bends the texture mapping.
        if (i > 0 && x * m[3] + y * m[7] + z * m[11] + m[15] != w)
            return false;
        double cx = x * m[0] + y * m[4] + z * m[8] + m[12];
        double cy = x * m[1] + y * m[5] + z * m[9] + m[13];
        // Pixel centres lie on whole numbers here.
        sx[i] = cx * toPixelX + halfWidth;
        sy[i] = halfHeight - cy * toPixelY;
        tu[i] = v[i].u * texW;
        tv[i] = v[i].v * texH;
    }
    // (Not finite values fail the comparisons.)
    return centresMatch(tu, sx) && centresMatch(tv, sy);
}

bool GLDevice::filtersBlend() const {
    const DWORD* ts = stageStates[0];
    return filterMode(ts[D3DTSS_MAGFILTER]) == GL_LINEAR || filterMode(ts[D3DTSS_MINFILTER]) == GL_LINEAR;
}

void GLDevice::applyFilters() {
    const DWORD* ts = stageStates[0];
    int mag = filterMode(ts[D3DTSS_MAGFILTER]), min = filterMode(ts[D3DTSS_MINFILTER]);
    if (batchKind == Batch::Triangles && bBatchTexelExact)
        mag = min = GL_NEAREST;
    if (mag != samplerMag) {
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag);
        samplerMag = mag;
    }
    if (min != samplerMin) {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
        samplerMin = min;
    }
}

namespace {

// The texel indices that samples between texture coordinates lo and hi (in
// texels) read along one axis: both neighbours of each sample's texel centre
// when filtering blends, the texel under it otherwise, and, for a batch whose
// samples sit on texel centres, only the texels whose centres lie inside.
// The margins cover the rasteriser's rounding at a batch's edges.
GLTexture::Reach reachOf(double lo, double hi, bool bLinear, bool bCentred, bool bWrap) {
    constexpr double MARGIN = 1.0 / 64;
    GLTexture::Reach r;
    r.bWrap = bWrap;
    if (bLinear) {
        r.first = static_cast<long long>(std::floor(lo - 0.5 - MARGIN));
        r.last = static_cast<long long>(std::floor(hi - 0.5 + MARGIN)) + 1;
    } else if (bCentred) {
        r.first = static_cast<long long>(std::floor(lo + 0.25));
        r.last = static_cast<long long>(std::floor(hi - 0.25));
    } else {
        r.first = static_cast<long long>(std::floor(lo - MARGIN));
        r.last = static_cast<long long>(std::floor(hi + MARGIN));
    }
    return r;
}

} // namespace

void GLDevice::findReach() {
    GLTexture* t = pStageTexture;
    float uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    bool bFinite = true;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const StreamVertex& p = batch[i];
        if (!std::isfinite(p.u) || !std::isfinite(p.v)) {
            bFinite = false;
            break;
        }
        uLow = i ? std::min(uLow, p.u) : p.u;
        uHigh = i ? std::max(uHigh, p.u) : p.u;
        vLow = i ? std::min(vLow, p.v) : p.v;
        vHigh = i ? std::max(vHigh, p.v) : p.v;
    }
    // Far outside the texture (or not finite), a batch reads the whole of it.
    constexpr double FAR = 1 << 20;
    if (!bFinite || std::fabs(uLow) > FAR || std::fabs(uHigh) > FAR || std::fabs(vLow) > FAR ||
        std::fabs(vHigh) > FAR) {
        reachX = reachY = {-2, 0, false};
        return;
    }
    const DWORD* ts = stageStates[0];
    const bool bLinear = samplerMag == GL_LINEAR || samplerMin == GL_LINEAR;
    const bool bCentred = batchKind == Batch::Triangles && bBatchTexelExact && filtersBlend();
    const double w = t->width, h = t->height;
    reachX = reachOf(uLow * w, uHigh * w, bLinear, bCentred, addressMode(ts[D3DTSS_ADDRESSU]) == GL_REPEAT);
    reachY = reachOf(vLow * h, vHigh * h, bLinear, bCentred, addressMode(ts[D3DTSS_ADDRESSV]) == GL_REPEAT);
}

void GLDevice::mapOntoStore() {
    GLTexture* t = pStageTexture;
    t->holdReach(reachX, reachY);
    // Powers of two: the products are exact, and the rasteriser's texel
    // coordinates on the store are the ones it would compute on the whole.
    const float su = t->uScale(), sv = t->vScale();
    if (su != 1.0f || sv != 1.0f)
        for (StreamVertex& p : batch) {
            p.u *= su;
            p.v *= sv;
        }
}

void GLDevice::stateChanging() {
    if (!batch.empty())
        flush();
    bStateDirty = true;
}

void GLDevice::applyState() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
    const DWORD* rs = renderStates;
    const DWORD* ts = stageStates[0];
    GLPrograms::Choice choice =
        GLPrograms::choose(rs, ts, pStageTexture != nullptr, bBatchOpaque, bBatchCopies);
    bOpaqueMatters = choice.bOpaqueMatters;
    bStateOpaque = bBatchOpaque;
    bCopiesMatter = choice.bCopiesMatter;
    bStateCopies = bBatchCopies;
    GLPrograms::Program* prog = programs.use(choice.key);
    if (!prog)
        return;
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        GLenum source = blendFactor(rs[D3DRS_SRCBLEND], true), dest = blendFactor(rs[D3DRS_DESTBLEND], false);
        if (source != sent.blendSource || dest != sent.blendDest) {
            glBlendFunc(source, dest);
            sent.blendSource = source;
            sent.blendDest = dest;
        }
    }
    int mask = static_cast<int>(rs[D3DRS_COLORWRITEENABLE] & 0xF);
    if (mask != sent.colorMask) {
        glColorMask((mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0, (mask & 8) != 0);
        sent.colorMask = mask;
    }
    const float pixel[3] = {1.0f / static_cast<float>(params.BackBufferWidth),
                            1.0f / static_cast<float>(params.BackBufferHeight), bDirect ? 1.0f : -1.0f};
    programs.sendUniforms(*prog, viewProjection, pixel, choice.factor,
                          static_cast<int>(rs[D3DRS_ALPHAREF] & 0xFF));
    int wrapS = addressMode(ts[D3DTSS_ADDRESSU]), wrapT = addressMode(ts[D3DTSS_ADDRESSV]);
    if (wrapS != sent.wrapS) {
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapS);
        sent.wrapS = wrapS;
    }
    if (wrapT != sent.wrapT) {
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapT);
        sent.wrapT = wrapT;
    }
    // The border colour matters only where an address mode reaches it.
    DWORD b = ts[D3DTSS_BORDERCOLOR];
    if ((wrapS == GL_CLAMP_TO_BORDER || wrapT == GL_CLAMP_TO_BORDER) && (!sent.bBorder || sent.border != b)) {
        float border[4] = {static_cast<float>((b >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((b >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(b & 0xFF) / 255.0f, static_cast<float>(b >> 24) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        sent.border = b;
        sent.bBorder = true;
    }
    bStateDirty = false;
}

void GLDevice::flush() {
    if (batch.empty())
        return;
    makeCurrent();
    if (pStageTexture) {
        // A texture whose device went away joins the device that draws it.
        if (!pStageTexture->pDevice) {
            pStageTexture->pDevice = this;
            addTexture(pStageTexture);
        }
        applyFilters();
        findReach();
    }
    // The state depends on these facts of the batch only where they matter
    // to it; it is applied again when one of those changes.
    bBatchOpaque = fragmentsOpaque();
    bBatchCopies = batchCopies();
    if ((bOpaqueMatters && bBatchOpaque != bStateOpaque) || (bCopiesMatter && bBatchCopies != bStateCopies))
        bStateDirty = true;
    if (bStateDirty)
        applyState();
    applyBlend();
    if (bCopiesMatter && bStateCopies)
        turnAlike();
    if (clearTexelsVanish()) {
        cutClearParts();
        if (batch.empty()) {
            endBatch();
            return;
        }
    }
    if (pStageTexture) {
        // The store is made (at the size its texels need) before the batch
        // is scaled onto it; holding the batch's reach keeps the same name.
        pStageTexture->glTexture();
        mapOntoStore();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, pStageTexture->glTexture());
        pStageTexture->markDrawn(frameSerial);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    std::size_t bytes = batch.size() * sizeof(StreamVertex);
    // Each batch takes the next free part of the stream buffer; a full buffer
    // is orphaned, so the driver never waits for a draw that still reads the
    // old store. A frame's batches fill a few tens of kilobytes: a buffer of
    // that order is orphaned every few frames, and one made larger for a
    // large batch shrinks back with the next.
    if (vboUsed + bytes > vboCapacity) {
        vboCapacity = std::max(bytes, STREAM_BUFFER_BYTES);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity), nullptr, GL_STREAM_DRAW);
        vboUsed = 0;
    }
    void* target =
        glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboUsed), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target) {
        std::memcpy(target, batch.data(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboUsed), static_cast<GLsizeiptr>(bytes),
                        batch.data());
    }
    const GLint first = static_cast<GLint>(vboUsed / sizeof(StreamVertex));
    vboUsed += bytes;
    GLenum mode = batchKind == Batch::Points  ? GL_POINTS
                  : batchKind == Batch::Lines ? GL_LINES
                                              : GL_TRIANGLES;
    // The software rasteriser takes its fast path for a tile only when all
    // it was given for that tile since its work was last sent on can take
    // it: one sprite over the copied sky would send the whole sky of its tile
    // down the general path. The first batch after copies that is not one
    // therefore sends the copies on first.
    const bool bCopyBatch = bCopiesMatter && bStateCopies;
    if (bCopiesUnsent && !bCopyBatch) {
        glFlush();
        bCopiesUnsent = false;
    }
    bCopiesUnsent = bCopiesUnsent || bCopyBatch;
    glDrawArrays(mode, first, static_cast<GLsizei>(batch.size()));
    endBatch();
}

void GLDevice::endBatch() {
    batch.clear();
    bBatchTexelExact = true;
    bBatchOpaqueColours = true;
}

bool GLDevice::fragmentsOpaque() const {
    const DWORD* ts = stageStates[0];
    const DWORD* rs = renderStates;
    // Full alpha from one argument, as the program reads it.
    auto opaque = [&](DWORD a) {
        if (a & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE))
            return false;
        switch (a & 15) {
        case D3DTA_TEXTURE:
            return pStageTexture && pStageTexture->opaqueWithin(reachX, reachY);
        case D3DTA_TFACTOR:
            return (rs[D3DRS_TEXTUREFACTOR] >> 24) == 0xFF;
        case 4:
            return false; // zero
        default:
            return bBatchOpaqueColours; // diffuse
        }
    };
    if (pStageTexture) {
        // Texels from beyond the edge take the border colour.
        int wrapS = addressMode(ts[D3DTSS_ADDRESSU]), wrapT = addressMode(ts[D3DTSS_ADDRESSV]);
        if ((wrapS == GL_CLAMP_TO_BORDER || wrapT == GL_CLAMP_TO_BORDER) &&
            (ts[D3DTSS_BORDERCOLOR] >> 24) != 0xFF)
            return false;
    }
    DWORD op = ts[D3DTSS_ALPHAOP], arg1 = ts[D3DTSS_ALPHAARG1], arg2 = ts[D3DTSS_ALPHAARG2];
    if (op == D3DTOP_DISABLE)
        return bBatchOpaqueColours;
    if (!pStageTexture)
        return opaque(arg2);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return opaque(arg1);
    case D3DTOP_SELECTARG2:
        return opaque(arg2);
    case D3DTOP_MODULATE:
        return opaque(arg1) && opaque(arg2);
    default:
        return false;
    }
}

bool GLDevice::batchCopies() const {
    const DWORD* rs = renderStates;
    if (batchKind != Batch::Triangles || !pStageTexture || !bBatchTexelExact ||
        (rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF)
        return false;
    return !rs[D3DRS_ALPHABLENDENABLE] || (rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
                                           rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && bBatchOpaque);
}

void GLDevice::turnAlike() {
    auto turn = [](const StreamVertex* t) {
        double cross = (static_cast<double>(t[1].x) - t[0].x) * (static_cast<double>(t[2].y) - t[0].y) -
                       (static_cast<double>(t[1].y) - t[0].y) * (static_cast<double>(t[2].x) - t[0].x);
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    };
    if (batch.size() < 6)
        return;
    const int first = turn(batch.data());
    for (std::size_t i = 3; i + 3 <= batch.size(); i += 3)
        if (turn(&batch[i]) == -first)
            std::swap(batch[i], batch[i + 1]);
}

bool GLDevice::clearTexelsVanish() const {
    const DWORD* rs = renderStates;
    const DWORD* ts = stageStates[0];
    if (batchKind != Batch::Triangles || !pStageTexture || !bBatchTexelExact || sent.blend != 1 ||
        rs[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
        (rs[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA && rs[D3DRS_DESTBLEND] != D3DBLEND_ONE))
        return false;
    const DWORD arg1 = ts[D3DTSS_ALPHAARG1], arg2 = ts[D3DTSS_ALPHAARG2];
    switch (ts[D3DTSS_ALPHAOP]) {
    case D3DTOP_SELECTARG1:
        return arg1 == D3DTA_TEXTURE;
    case D3DTOP_SELECTARG2:
        return arg2 == D3DTA_TEXTURE;
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
        return arg1 == D3DTA_TEXTURE || arg2 == D3DTA_TEXTURE;
    default:
        return false;
    }
}

namespace {

enum class Cut { NotARectangle, Clear, Kept };

// The sides of a rectangle along one axis: its two coordinates, the texture
// coordinate at each, and their place in texels.
struct Sides {
    float at[2];
    float tex[2] = {0, 0};
    bool bTex[2] = {false, false};
};

// Which side of s the coordinate is: 0, 1, or -1 for neither.
int sideOf(const Sides& s, float c) {
    return c == s.at[0] ? 0 : c == s.at[1] ? 1 : -1;
}

// The texel indices whose centres lie in the rectangle along one axis (the
// reach of a batch whose samples sit on texel centres), and whether they lie
// inside the texture.
bool texelsOf(const Sides& s, double size, long long& first, long long& last) {
    double a = s.tex[0] * size, b = s.tex[1] * size;
    double lo = std::min(a, b), hi = std::max(a, b);
    if (!(lo >= 0) || !(hi <= size))
        return false;
    GLTexture::Reach r = reachOf(lo, hi, false, true, false);
    first = r.first;
    last = r.last;
    return first <= last;
}

// Moves the sides of s, which reach texels first to last, inward to the
// texel edges visibleFirst and visibleEnd where those lie inside, keeping the
// mapping from coordinate to texel.
void cutSides(Sides& s, double size, long long first, long long last, long long visibleFirst,
              long long visibleEnd) {
    const double a = s.tex[0] * size, b = s.tex[1] * size;
    const bool bRising = a < b;
    double lo = bRising ? a : b, hi = bRising ? b : a;
    const bool bCutLo = visibleFirst > first, bCutHi = visibleEnd < last + 1;
    if (bCutLo)
        lo = static_cast<double>(visibleFirst);
    if (bCutHi)
        hi = static_cast<double>(visibleEnd);
    const double perTexel = (static_cast<double>(s.at[1]) - s.at[0]) / (b - a);
    const double newA = bRising ? lo : hi, newB = bRising ? hi : lo;
    const bool bCutA = bRising ? bCutLo : bCutHi, bCutB = bRising ? bCutHi : bCutLo;
    const float at0 = s.at[0];
    if (bCutA) {
        s.at[0] = static_cast<float>(at0 + (newA - a) * perTexel);
        s.tex[0] = static_cast<float>(newA / size);
    }
    if (bCutB) {
        s.at[1] = static_cast<float>(at0 + (newB - a) * perTexel);
        s.tex[1] = static_cast<float>(newB / size);
    }
}

// Two triangles of six vertices that make one axis-aligned rectangle of one
// colour and depth, each axis of its texture mapped along one of its own,
// cut down to the part of it whose texels the texture does not know to be
// clear.
template <class Vertex> Cut cutToVisible(Vertex* v, const GLTexture& texture) {
    Sides x{{v[0].x, v[0].x}}, y{{v[0].y, v[0].y}};
    for (int k = 1; k < 6; ++k) {
        x.at[0] = std::min(x.at[0], v[k].x), x.at[1] = std::max(x.at[1], v[k].x);
        y.at[0] = std::min(y.at[0], v[k].y), y.at[1] = std::max(y.at[1], v[k].y);
    }
    if (!(x.at[0] < x.at[1]) || !(y.at[0] < y.at[1]))
        return Cut::NotARectangle;
    unsigned corners[2] = {0, 0};
    for (int k = 0; k < 6; ++k) {
        int sx = sideOf(x, v[k].x), sy = sideOf(y, v[k].y);
        if (sx < 0 || sy < 0 || v[k].color != v[0].color || v[k].z != v[0].z)
            return Cut::NotARectangle;
        for (auto [s, side, t] : {std::tuple{&x, sx, v[k].u}, std::tuple{&y, sy, v[k].v}}) {
            if (s->bTex[side] && s->tex[side] != t)
                return Cut::NotARectangle;
            s->tex[side] = t;
            s->bTex[side] = true;
        }
        corners[k / 3] |= 1u << (sx | sy << 1);
    }
    // Each triangle leaves out one corner, the two opposite ones.
    const unsigned outA = ~corners[0] & 15u, outB = ~corners[1] & 15u;
    if (std::popcount(outA) != 1 || std::popcount(outB) != 1 || ((outA | outB) != 9u && (outA | outB) != 6u))
        return Cut::NotARectangle;
    long long xFirst, xLast, yFirst, yLast;
    const double w = texture.width, h = texture.height;
    if (!texelsOf(x, w, xFirst, xLast) || !texelsOf(y, h, yFirst, yLast))
        return Cut::NotARectangle;
    const RECT reach{static_cast<LONG>(xFirst), static_cast<LONG>(yFirst), static_cast<LONG>(xLast + 1),
                     static_cast<LONG>(yLast + 1)};
    const RECT visible = texture.visibleWithin(reach);
    if (visible.left >= visible.right || visible.top >= visible.bottom)
        return Cut::Clear;
    if (visible.left == reach.left && visible.top == reach.top && visible.right == reach.right &&
        visible.bottom == reach.bottom)
        return Cut::Kept;
    const Sides oldX = x, oldY = y;
    cutSides(x, w, xFirst, xLast, visible.left, visible.right);
    cutSides(y, h, yFirst, yLast, visible.top, visible.bottom);
    for (int k = 0; k < 6; ++k) {
        int sx = sideOf(oldX, v[k].x), sy = sideOf(oldY, v[k].y);
        v[k].x = x.at[sx], v[k].u = x.tex[sx];
        v[k].y = y.at[sy], v[k].v = y.tex[sy];
    }
    return Cut::Kept;
}

} // namespace

void GLDevice::cutClearParts() {
    std::size_t out = 0, i = 0;
    while (i + 3 <= batch.size()) {
        std::size_t n = 3;
        if (i + 6 <= batch.size()) {
            Cut cut = cutToVisible(&batch[i], *pStageTexture);
            if (cut != Cut::NotARectangle)
                n = 6;
            if (cut == Cut::Clear) {
                i += n;
                continue;
            }
        }
        if (out != i)
            std::copy(batch.begin() + static_cast<std::ptrdiff_t>(i),
                      batch.begin() + static_cast<std::ptrdiff_t>(i + n),
                      batch.begin() + static_cast<std::ptrdiff_t>(out));
        out += n;
        i += n;
    }
    batch.resize(out);
}

void GLDevice::applyBlend() {
    const DWORD* rs = renderStates;
    int blend = rs[D3DRS_ALPHABLENDENABLE] ? 1 : 0;
    // Source-alpha blending of fragments of full alpha writes their own
    // colours exactly, and the rasteriser need not read the target for them.
    if (blend && batchKind == Batch::Triangles && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
        rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && bBatchOpaque)
        blend = 0;
    if (blend != sent.blend) {
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        sent.blend = blend;
    }
}

void GLDevice::readBackBuffer(std::vector<std::uint32_t>& out) {
    makeCurrent();
    flush();
    out.resize(static_cast<std::size_t>(params.BackBufferWidth) * params.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer());
    if (bDirect)
        glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(params.BackBufferWidth),
                 static_cast<GLsizei>(params.BackBufferHeight), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 out.data());
    if (bDirect) {
        // The window's rows run bottom first: turn them top first.
        std::size_t w = params.BackBufferWidth;
        for (std::size_t top = 0, bottom = params.BackBufferHeight - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(top * w),
                             out.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                             out.begin() + static_cast<std::ptrdiff_t>(bottom * w));
        // Without an alpha channel of its own the window reads as opaque.
        for (std::uint32_t& pixel : out)
            pixel |= 0xFF000000u;
    }
}

void GLDevice::writeBackBuffer(const std::uint32_t* pixels, const RECT& rect, UINT pitchPixels) {
    makeCurrent();
    flush();
    if (!bTargetStored && !storeTarget())
        return;
    glBindTexture(GL_TEXTURE_2D, target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitchPixels));
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (bDirect) {
        // The off-screen target stages the pixels; the window takes them
        // with its rows turned bottom first.
        GLint h = static_cast<GLint>(params.BackBufferHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        writeAllChannels();
        glBlitFramebuffer(rect.left, rect.top, rect.right, rect.bottom, rect.left, h - rect.top, rect.right,
                          h - rect.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    bStateDirty = true;
}
