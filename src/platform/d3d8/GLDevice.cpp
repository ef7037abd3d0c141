/*
 * Carries out the device calls of Direct3D 8 on an OpenGL context that SDL makes for the window.
 * Setters keep their values in plain arrays and matrices, and draws hand their vertices to the
 * batcher. A setter whose value affects gathered vertices ends the batch before it stores the new
 * value, so those vertices are still drawn with the old one. Code that touches GL outside a batch
 * makes the context current and flushes first, then either records what it changed in sent or sets
 * bStateDirty so that applyState runs again. The constructor and Reset share one order: target,
 * default states, window, choice of framebuffer, target storage.
 */
#include "platform/d3d8/GLDevice.h"

#include "platform/d3d8/GLSurface.h"
#include "platform/d3d8/GLTexture.h"
#include "platform/d3d8/GLVertexBuffer.h"

#include <SDL2/SDL.h>
// Must stand before the GL header, which declares its functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Compares bytes, not values: a matrix holding -0.0 where the identity has 0.0 is reported as
// different. The answer can therefore miss an identity but never claims one that is not there.
bool isIdentity(const D3DMATRIX& m) {
    D3DMATRIX i = identityMatrix();
    return std::memcmp(&m, &i, sizeof m) == 0;
}

// Row-vector order, so the product applies a first and b second: view then projection. out is
// written while a and b are still being read, so it must not share storage with either.
void multiply(float* out, const D3DMATRIX& a, const D3DMATRIX& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

// bSource tells which of the two factors is wanted, because some values mean different things on
// each side: 12 gives GL_SRC_ALPHA as the source factor and GL_ONE_MINUS_SRC_ALPHA as the
// destination.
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
    // An unknown value falls back to one and zero, the same pair setDefaultStates chooses, so the
    // source simply replaces the pixel.
    default:
        return bSource ? GL_ONE : GL_ZERO;
    }
}

} // namespace

// Mirror-once shares the clamp case, so coordinates outside 0 to 1 take the edge texel. Wrap and
// unknown values both end in the default, which repeats.
int GLDevice::addressMode(DWORD address) {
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

// Anisotropic filtering is reduced to plain linear; none, point and anything else sample the
// nearest texel.
int GLDevice::filterMode(DWORD filter) {
    return (filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC) ? GL_LINEAR : GL_NEAREST;
}

// bReady is set only at the very end, so each early return leaves it false and the caller can tell
// that the device is unusable. The destructor still has to cope with such a half-built device,
// which it does by checking glContext.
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

    // The vertex array stays bound for the life of the device. Each attribute pointer remembers
    // the buffer bound when it was set, so vbo has to be bound before the three pointer calls.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, x)));
    // GL_BGRA reads a 32-bit 0xAARRGGBB value as it lies in little-endian memory: 0x80FF0000 is
    // stored as 00 00 FF 80 and arrives as red 1.0 with alpha about 0.5. GL accepts this order
    // only for normalised values.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, u)));
    // A sampler object bound to the unit overrides the texture's own wrap and filter settings, so
    // these are kept once for the device and need not be set again on each texture.
    glGenSamplers(1, &sampler);
    glBindSampler(0, sampler);
    // GL starts with dithering on, which could alter the colours written, so it is switched off
    // here.
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    // The target gets real storage here even if the window is chosen below and fitTarget gives it
    // back at once. That way a size GL cannot draw into is found now, not in the middle of a
    // frame.
    if (!createTarget())
        return;
    setDefaultStates();
    // Comes before chooseFramebuffer, because it may resize the window and the choice compares the
    // window's size with the back buffer's.
    presentationChanged();
    chooseFramebuffer();
    fitTarget();
    // Room for the largest batches of a busy wave: a vector that grows in the
    // middle of a game leaves its old block behind in the heap.
    batch.reserve(16384);
    bReady = true;
}

// Without a context nothing was created, so there is nothing to undo. After a partial construction
// some names are still zero, which the GL delete calls ignore.
GLDevice::~GLDevice() {
    if (!glContext)
        return;
    // GL deletes names in whichever context is current, so this one has to be current before
    // anything is released.
    makeCurrent();
    if (pStageTexture)
        pStageTexture->Release();
    if (pStream)
        pStream->Release();
    // Walks a copy of the set, so a removeTexture call made while a texture detaches cannot
    // invalidate the iteration.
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
    // The context is taken off the window before it is deleted, and only after the last GL call
    // above.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(pWindow), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
}

ULONG GLDevice::AddRef() {
    return ++refs;
}

// The count is copied first because the object no longer exists after the delete. The destructor
// is private, so the device has to be let go through here.
ULONG GLDevice::Release() {
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

// Asks SDL first, so the usual case where the context is already current costs no switch.
void GLDevice::makeCurrent() {
    if (glContext && SDL_GL_GetCurrentContext() != glContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(pWindow), static_cast<SDL_GLContext>(glContext));
}

// One framebuffer, made on first use, serves all such reads; only its attachment changes. The draw
// framebuffer is left alone, so the state applied for batches still holds.
void GLDevice::bindReadTexture(unsigned name) {
    if (!readFbo)
        glGenFramebuffers(1, &readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// The detach acts on whatever is bound for reading, so call this while bindReadTexture's
// framebuffer is still bound there.
void GLDevice::unbindReadTexture() {
    // Left attached, a deleted texture would keep its storage alive.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Read and draw bindings agree again afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer());
}

// glClear obeys the colour mask, so a mask left by a batch would keep channels from being cleared.
// Recording the value in sent makes applyState restore the batch's own mask when it differs.
void GLDevice::writeAllChannels() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    sent.colorMask = 0xF;
}

// The stage pointer is cleared without a Release, so the caller must not expect the device to hand
// back its reference here.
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
    // A size of zero becomes one, so a request for 0 by 0 gives a 1 by 1 buffer. applyState
    // divides by both sizes and relies on this.
    params.BackBufferWidth = std::max<UINT>(params.BackBufferWidth, 1);
    params.BackBufferHeight = std::max<UINT>(params.BackBufferHeight, 1);
    // Any storage of the earlier size no longer counts; the flag becomes true again only when
    // storeTarget succeeds.
    bTargetStored = false;
    return storeTarget();
}

bool GLDevice::storeTarget() {
    UINT w = params.BackBufferWidth, h = params.BackBufferHeight;
    if (!target)
        glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // The texture has a single level. Without this limit GL would expect a full mipmap chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // No pixels are passed, so the contents are undefined until the clear below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // The viewport is set only here and serves both framebuffers: the window is drawn into
    // directly only when its size equals the back buffer's.
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    // Scissor and colour mask both limit a clear, so they are opened before it.
    glDisable(GL_SCISSOR_TEST);
    writeAllChannels();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The off-screen framebuffer is now bound, which may not be the one batches draw into;
    // applyState binds the right one.
    bStateDirty = true;
    bTargetStored = true;
    return true;
}

// Follows chooseFramebuffer, whose choice it acts on. It is called where the back buffer's
// contents are no longer needed, since storage is dropped or made anew.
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
        // With the name zero, storeTarget generates a new texture when storage is needed again.
        target = 0;
        bTargetStored = false;
        bStateDirty = true;
    }
}

// Writes the arrays directly without ending a batch, so no vertices may be waiting: the
// constructor has none yet and Reset empties the batch beforehand.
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
        // Stage 0 multiplies the texture with the current colour and takes alpha from the texture
        // alone; the later stages start disabled.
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
    // viewProjection is derived from the two matrices and has to be rebuilt whenever either is
    // written.
    multiply(viewProjection, view, projection);
    if (pStageTexture)
        pStageTexture->Release();
    pStageTexture = nullptr;
    // The device holds a reference to the stream as well as to the stage texture, and both are
    // given back before the pointers are cleared.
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
    // For example, a 640 by 480 buffer without alpha in a window of 640 by 480 pixels is drawn
    // directly; the same buffer in a 1280 by 960 window goes off screen. The drawable size is
    // compared because it can differ from the window's logical size on dense displays.
    bool bWant = params.BackBufferFormat != D3DFMT_A8R8G8B8 &&
                 w == static_cast<int>(params.BackBufferWidth) &&
                 h == static_cast<int>(params.BackBufferHeight);
    // A switch changes both the framebuffer and the vertical direction that applyState sends to
    // the program, so the state has to be applied again.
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
        // SDL returns a negative index when it cannot tell the display; the first display is used
        // then. If no usable bounds are found, the window is left as it is and only the
        // full-screen request is made.
        int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    // A window never waits for the display. In full screen, immediate and default do not wait
    // either, and every other interval waits for one refresh.
    UINT interval = params.Windowed ? D3DPRESENT_INTERVAL_IMMEDIATE : params.FullScreen_PresentationInterval;
    SDL_GL_SetSwapInterval(
        interval == D3DPRESENT_INTERVAL_IMMEDIATE || interval == D3DPRESENT_INTERVAL_DEFAULT ? 0 : 1);
}

// With polls at 2, the next two TestCooperativeLevel calls report the device lost and the third
// reports that it can be reset, which goes on until Reset succeeds. Zero or less skips straight to
// that last answer.
void GLDevice::simulateLoss(int polls) {
    loss = Loss::Lost;
    lostPolls = std::max(polls, 0);
}

// Each call made while the device is lost uses up one poll, so asking has an effect of its own.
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

// A fixed 256 MiB, independent of the textures created.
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
    // Refused only while polls remain. Once they are used up, Reset succeeds even if no further
    // poll has moved the state to NotReset.
    if (loss == Loss::Lost && lostPolls > 0)
        return D3DERR_DEVICELOST;
    makeCurrent();
    // The waiting vertices are dropped, not drawn: the picture and the states they belong to are
    // about to be replaced.
    endBatch();
    batchKind = Batch::None;
    params = *pParams;
    if (!createTarget())
        return D3DERR_NOTAVAILABLE;
    *pParams = params;
    // Bindings and states return to their defaults, so the caller has to set its texture, stream
    // and transforms again.
    setDefaultStates();
    presentationChanged();
    chooseFramebuffer();
    fitTarget();
    loss = Loss::None;
    lostPolls = 0;
    return D3D_OK;
}

// The rectangles, the window override and the dirty region are ignored: the whole back buffer goes
// to the device's own window.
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
            // The products are compared in 64 bits so that large sizes cannot overflow. With a 640
            // by 480 buffer in a 1920 by 1080 window, 921600 exceeds 691200, so the width becomes
            // 1080 * 640 / 480 = 1440 and x0 is 240.
            if (static_cast<long long>(w) * bh > static_cast<long long>(h) * bw)
                dw = static_cast<GLint>(static_cast<long long>(h) * bw / bh);
            else
                dh = static_cast<GLint>(static_cast<long long>(w) * bh / bw);
        }
        GLint x0 = (w - dw) / 2, y0 = (h - dh) / 2;
        // The window is cleared only when the picture leaves some of it uncovered, to paint the
        // bars.
        if (dw != w || dh != h) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            bStateDirty = true;
        }
        // The destination's top and bottom are given in reverse, which turns the target's
        // top-first rows into the window's bottom-first order. An unscaled copy uses nearest
        // sampling so that texels pass unchanged.
        glBlitFramebuffer(0, 0, bw, bh, x0, y0 + dh, x0 + dw, y0, GL_COLOR_BUFFER_BIT,
                          (dw == bw && dh == bh) ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window);
    bCopiesUnsent = false;
    // Advanced after the swap, so isCurrentFrame becomes false for what was drawn in the frame
    // just shown.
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
    // The picture is shown even during a simulated loss; only the result tells the caller about
    // it.
    return loss == Loss::None ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT GLDevice::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface8** ppBackBuffer) {
    if (backBuffer != 0 || !ppBackBuffer)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = GLSurface::makeBackBuffer(this);
    return D3D_OK;
}

void GLDevice::SetGammaRamp(DWORD, const D3DGAMMARAMP*) {}

// Level counts of 0 and 1 are both accepted, and the count is not passed on to the texture. Larger
// counts are refused, as are empty sizes and those beyond the caps.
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
    // Pixels are copied byte for byte, so there is no conversion between formats.
    if (sd.Format != dd.Format)
        return D3DERR_INVALIDCALL;
    RECT whole{0, 0, static_cast<LONG>(sd.Width), static_cast<LONG>(sd.Height)};
    // Without source rectangles cRects is ignored and the whole source is copied once, to the
    // first destination point if points are given.
    UINT count = pSourceRects ? cRects : 1;
    // Check every rectangle before anything is copied.
    for (UINT i = 0; i < count; ++i) {
        RECT r = pSourceRects ? pSourceRects[i] : whole;
        POINT p = pDestPoints ? pDestPoints[i] : POINT{r.left, r.top};
        // A 32-pixel-wide rectangle placed at x 620 of a 640-wide destination ends at 652 and is
        // refused; nothing is clipped.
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
        // An empty rectangle is valid but has nothing to lock or copy.
        if (r.left == r.right || r.top == r.bottom)
            continue;
        RECT to{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
        D3DLOCKED_RECT src, dst;
        if (FAILED(pSource->LockRect(&src, &r, D3DLOCK_READONLY)))
            return D3DERR_INVALIDCALL;
        // The overwrite lock fits because the loop below fills every pixel of the rectangle. If it
        // fails, the source lock already held has to be undone.
        if (FAILED(pDestination->LockRect(&dst, &to, LAYER_LOCK_OVERWRITE))) {
            pSource->UnlockRect();
            return D3DERR_INVALIDCALL;
        }
        // Four bytes per pixel, so each format let through has to be 32 bits wide. Rows are copied
        // one by one because the two pitches may differ.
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

// Only the colour buffer exists here: depth and stencil values are ignored, and a call without the
// target flag succeeds without doing anything.
HRESULT GLDevice::Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float, DWORD) {
    if (!(flags & D3DCLEAR_TARGET))
        return D3D_OK;
    makeCurrent();
    // Draws made before the clear must reach the picture first, or they would appear on top of it.
    flush();
    // An empty batch leaves the binding unknown, so it is set here. It is the one batches use, so
    // bStateDirty need not be set.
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
        // Rectangles that are reversed, or that lie wholly outside the buffer, clear nothing.
        if (x1 >= x2 || y1 >= y2)
            continue;
        // The window counts rows from the bottom: at height 480, rows 10 to 110 start at 480 - 110
        // = 370. The off-screen target keeps its rows top first and takes y1 as it is.
        LONG rowFromBottom = bDirect ? static_cast<LONG>(params.BackBufferHeight) - y2 : y1;
        glScissor(x1, rowFromBottom, x2 - x1, y2 - y1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Batches do not set the scissor themselves and expect it to be off.
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

HRESULT GLDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) {
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    // A new world matrix does not end the batch: gathered vertices have already been transformed
    // with the one set when they were drawn.
    case D3DTS_WORLD:
        world = *pMatrix;
        bWorldIdentity = isIdentity(world);
        return D3D_OK;
    case D3DTS_VIEW:
    case D3DTS_PROJECTION: {
        D3DMATRIX& m = state == D3DTS_VIEW ? view : projection;
        if (std::memcmp(&m, pMatrix, sizeof m) == 0)
            return D3D_OK;
        // The batch has to end before m is overwritten, because its vertices still need the old
        // viewProjection.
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
    // Setting a value again is common and must not split a batch. Any real change ends it before
    // the new value is stored.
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
    // The cast is unchecked, so only textures created by this layer may be passed in.
    GLTexture* t = static_cast<GLTexture*>(static_cast<IDirect3DTexture8*>(pTexture));
    if (t == pStageTexture)
        return D3D_OK;
    // The texture itself is bound per batch; only its presence picks the program.
    flush();
    // Turns both pointers into present or absent. Swapping one texture for another leaves the
    // state valid; going from a texture to none, or back, needs another program.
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
    // Values of later stages are stored for GetTextureStageState but never drawn with, so they
    // leave the batch alone.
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

// Answers one pass whatever states are set.
HRESULT GLDevice::ValidateDevice(DWORD* pNumPasses) {
    if (pNumPasses)
        *pNumPasses = 1;
    return D3D_OK;
}

// The batch need not end here: the format is handed to draw with each call, and gathered vertices
// are already in the batch's own layout.
HRESULT GLDevice::SetVertexShader(DWORD handle) {
    fvf = handle;
    return D3D_OK;
}

HRESULT GLDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* pStreamData, UINT stride) {
    if (streamNumber != 0)
        return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is released, so setting the same buffer again
    // cannot destroy it in between.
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
    // Widened before multiplying, so a large start vertex cannot wrap round and pass the check
    // below.
    std::size_t start = static_cast<std::size_t>(startVertex) * streamStride;
    if (start > vb->bytes.size())
        return D3DERR_INVALIDCALL;
    // Counts whole vertices only: 1000 bytes with stride 24 and start vertex 10 leave 760 bytes,
    // which hold 31 vertices. A start exactly at the end gives 0.
    UINT available = static_cast<UINT>((vb->bytes.size() - start) / streamStride);
    return draw(type, primitiveCount, vb->bytes.data() + start, available, streamStride, fvf);
}

// Afterwards no stream is set, so DrawPrimitive fails until SetStreamSource is called again.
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

void GLDevice::applyState() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
    const DWORD* rs = renderStates;
    const DWORD* ts = stageStates[0];
    GLPrograms::Choice choice =
        GLPrograms::choose(rs, ts, pStageTexture != nullptr, bBatchOpaque, bBatchOneToOne);
    // Keeps the two batch facts this choice was made with, and whether it depended on them, so a
    // later batch that differs only in a fact that does not matter can keep the state.
    bOpaqueMatters = choice.bOpaqueMatters;
    bStateOpaque = bBatchOpaque;
    bOneToOneMatters = choice.bOneToOneMatters;
    bStateOneToOne = bBatchOneToOne;
    GLPrograms::Program* prog = programs.use(choice.key);
    // bStateDirty stays true, so the next batch tries again.
    if (!prog)
        return;
    // With blending off the factors have no effect, so they are sent only once a batch blends.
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
    // Passes the size of one pixel and the vertical direction: 1 for the window, -1 for the
    // off-screen target, whose rows run top first.
    const float pixel[3] = {1.0f / static_cast<float>(params.BackBufferWidth),
                            1.0f / static_cast<float>(params.BackBufferHeight), bDirect ? 1.0f : -1.0f};
    programs.sendUniforms(*prog, viewProjection, pixel, choice.factor,
                          static_cast<int>(rs[D3DRS_ALPHAREF] & 0xFF));
    int wrapS = addressMode(ts[D3DTSS_ADDRESSU]), wrapT = addressMode(ts[D3DTSS_ADDRESSV]);
    // sent starts with 0, which addressMode never returns, so the first call always sets the
    // sampler.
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
    // bBorder tells a border that was never sent from one that was sent as 0.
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

void GLDevice::readBackBuffer(std::vector<std::uint32_t>& out) {
    makeCurrent();
    flush();
    out.resize(static_cast<std::size_t>(params.BackBufferWidth) * params.BackBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer());
    if (bDirect)
        glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // This format and type pair packs each pixel as 0xAARRGGBB in a 32-bit integer.
    glReadPixels(0, 0, static_cast<GLsizei>(params.BackBufferWidth),
                 static_cast<GLsizei>(params.BackBufferHeight), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 out.data());
    if (bDirect) {
        // The window's rows run bottom first: turn them top first.
        std::size_t w = params.BackBufferWidth;
        // At height 480 this swaps row 0 with 479 and goes on to 239 with 240; a middle row of an
        // odd height stays in place. The height is at least 1, so subtracting one cannot wrap.
        for (std::size_t top = 0, bottom = params.BackBufferHeight - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(top * w),
                             out.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                             out.begin() + static_cast<std::ptrdiff_t>(bottom * w));
        // Without an alpha channel of its own the window reads as opaque.
        for (std::uint32_t& pixel : out)
            pixel |= 0xFF000000u;
    }
}

// pixels points at the rectangle's first pixel, not the buffer's. The rectangle is not checked
// here, so it has to lie within the back buffer.
void GLDevice::writeBackBuffer(const std::uint32_t* pixels, const RECT& rect, UINT pitchPixels) {
    makeCurrent();
    flush();
    // While frames go straight to the window the target usually has no storage, so it is made
    // here; the next fitTarget drops it again.
    if (!bTargetStored && !storeTarget())
        return;
    glBindTexture(GL_TEXTURE_2D, target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitchPixels));
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    // Back to tightly packed rows, GL's default, so that this pitch does not skew a later upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (bDirect) {
        // The off-screen target stages the pixels; the window takes them
        // with its rows turned bottom first.
        GLint h = static_cast<GLint>(params.BackBufferHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        writeAllChannels();
        // Only the written rectangle is copied, because the rest of the target does not hold the
        // window's picture. At height 480, rows 10 to 30 go to 470 down to 450.
        glBlitFramebuffer(rect.left, rect.top, rect.right, rect.bottom, rect.left, h - rect.top, rect.right,
                          h - rect.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The framebuffer bindings may have changed, so the next batch has to apply its state again.
    bStateDirty = true;
}
