/*
 * Answers questions about the display adapter and hands out drawing devices, with SDL supplying
 * the display's modes and GL its identity and limits. Direct3DCreate8 builds the object, whose
 * constructor starts SDL video, has GL questioned on a hidden window and gathers the modes; bReady
 * turns true only when the video start and the probe succeed. The probe's results live in one
 * process-wide record that the capability and identifier queries read later. CreateDevice passes
 * the capabilities on to a GLDevice and checks that device's own bReady before returning it.
 */
#include "platform/d3d8/GLDirect3D.h"

#include "platform/d3d8/GLDevice.h"
#include "platform/d3d8/RasteriserThreads.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// What GL said about itself, asked once per process.
struct Probe {
    bool bDone = false;
    bool bOk = false;
    std::string vendor, renderer, version;
    int maxTextureSize = 0;
};
Probe probe;

// Needs SDL's video subsystem running. Creates a throwaway 3.3 core context, copies out what GL
// reports and restores whichever context was current before.
void runProbe() {
    if (probe.bDone)
        return;
    // Marked before the first step that can fail: a failed probe is not repeated, and later
    // objects in the process stay not ready too.
    probe.bDone = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return;
    // SDL_GL_CreateContext makes the new context current, so the caller's context and window are
    // noted before it.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context) {
        auto text = [](GLenum name) {
            const GLubyte* s = glGetString(name);
            return std::string(s ? reinterpret_cast<const char*>(s) : "");
        };
        probe.vendor = text(GL_VENDOR);
        probe.renderer = text(GL_RENDERER);
        probe.version = text(GL_VERSION);
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        probe.maxTextureSize = size;
        probe.bOk = true;
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    if (previous)
        SDL_GL_MakeCurrent(previousWindow, previous);
}

// Only the depth counts, not the channel order: 15 and 16 bits have formats of their own, while 24
// and 32 both come out as X8R8G8B8.
D3DFORMAT formatOf(Uint32 pixelFormat) {
    switch (SDL_BITSPERPIXEL(pixelFormat)) {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return D3DFMT_R5G6B5;
    default:
        return D3DFMT_X8R8G8B8;
    }
}

std::uint32_t fnv1a(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The texture limit comes from the probe, so this gives real figures only after runProbe;
// GetDeviceCaps ensures that through bReady.
D3DCAPS8 layerCaps() {
    // Zeroed, so a capability not named below, such as the depth comparisons, is reported as
    // absent.
    D3DCAPS8 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = 0;
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
                D3DDEVCAPS_CANRENDERAFTERFLIP;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_COLORWRITEENABLE;
    DWORD compare = D3DPCMPCAPS_ALWAYS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_GREATER | D3DPCMPCAPS_GREATEREQUAL |
                    D3DPCMPCAPS_LESS | D3DPCMPCAPS_LESSEQUAL | D3DPCMPCAPS_NEVER | D3DPCMPCAPS_NOTEQUAL;
    c.AlphaCmpCaps = compare;
    DWORD blend = D3DPBLENDCAPS_BOTHINVSRCALPHA | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
                  D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_INVDESTCOLOR |
                  D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA |
                  D3DPBLENDCAPS_SRCALPHASAT | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_ZERO;
    c.SrcBlendCaps = blend;
    c.DestBlendCaps = blend;
    c.ShadeCaps = D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_COLORGOURAUDRGB;
    c.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PERSPECTIVE;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MINFPOINT;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_INDEPENDENTUV |
                           D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_WRAP;
    c.LineCaps = D3DLINECAPS_ALPHACMP | D3DLINECAPS_BLEND | D3DLINECAPS_TEXTURE;
    // GL's limit is held within 256 and 4096: a reported 16384 becomes 4096, and 0 becomes 256.
    DWORD maxSize = static_cast<DWORD>(std::clamp(probe.maxTextureSize, 256, 4096));
    c.MaxTextureWidth = maxSize;
    c.MaxTextureHeight = maxSize;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = maxSize;
    c.MaxAnisotropy = 1;
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = -8192.0f;
    c.GuardBandTop = -8192.0f;
    c.GuardBandRight = 8192.0f;
    c.GuardBandBottom = 8192.0f;
    c.FVFCaps = D3DFVFCAPS_DONOTSTRIPELEMENTS | 1;
    c.TextureOpCaps = D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_DISABLE |
                      D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                      D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_SUBTRACT;
    c.MaxTextureBlendStages = 1;
    c.MaxSimultaneousTextures = 1;
    c.MaxPointSize = 1.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 256;
    return c;
}

} // namespace

GLDirect3D::GLDirect3D() {
    chooseRasteriserThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    // Remembered apart from bReady: the destructor must undo the video start even when the probe
    // fails after it.
    bVideo = true;
    runProbe();
    if (!probe.bOk)
        return;
    // An error gives a negative count, so the loop is skipped; the object still becomes ready,
    // with an empty mode list.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            continue;
        D3DDISPLAYMODE d{static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
                         formatOf(m.format)};
        // Two SDL modes that differ only in pixel layout can turn into the same D3DDISPLAYMODE,
        // for instance 24 and 32 bits at one size and rate. Only the first is kept.
        bool bSeen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& o) {
            return o.Width == d.Width && o.Height == d.Height && o.RefreshRate == d.RefreshRate && o.Format == d.Format;
        });
        if (!bSeen)
            modes.push_back(d);
    }
    // Modes from the smallest up, as adapters list them.
    std::stable_sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        // Format is compared first, so sizes rise within each format rather than over the whole
        // list. In one format, 800x600 at 60 Hz precedes 800x600 at 75 Hz, and both precede
        // 1024x768.
        if (a.Format != b.Format)
            return a.Format < b.Format;
        if (a.Width != b.Width)
            return a.Width < b.Width;
        if (a.Height != b.Height)
            return a.Height < b.Height;
        return a.RefreshRate < b.RefreshRate;
    });
    bReady = true;
}

GLDirect3D::~GLDirect3D() {
    if (bVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ULONG GLDirect3D::AddRef() { return ++refs; }

ULONG GLDirect3D::Release() {
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT GLDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
    if (adapter != 0 || !pIdentifier)
        return D3DERR_INVALIDCALL;
    std::memset(pIdentifier, 0, sizeof *pIdentifier);
    std::snprintf(pIdentifier->Driver, sizeof pIdentifier->Driver, "OpenGL %s", probe.version.c_str());
    std::snprintf(pIdentifier->Description, sizeof pIdentifier->Description, "%s (%s)", probe.renderer.c_str(),
                  probe.vendor.c_str());
    // The version's numbers, as many as it has: GL major and minor, then the
    // driver's own release numbers.
    int parts[4] = {0, 0, 0, 0};
    int n = 0;
    const char* p = probe.version.c_str();
    while (*p && n < 4) {
        if (*p >= '0' && *p <= '9') {
            // strtol moves p past the digits it read, so the loop goes on behind the number. "3.3
            // build 7" gives 3, 3, 7 and 0.
            parts[n++] = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        } else {
            ++p;
        }
    }
    // Sixteen bits for each number, the first one highest: 3, 3, 7, 0 become 0x0003000300070000.
    pIdentifier->DriverVersion = (static_cast<std::int64_t>(parts[0] & 0xFFFF) << 48) |
                                 (static_cast<std::int64_t>(parts[1] & 0xFFFF) << 32) |
                                 (static_cast<std::int64_t>(parts[2] & 0xFFFF) << 16) | (parts[3] & 0xFFFF);
    // The probe holds texts, not hardware numbers, so the ids are hashes of the texts. They stay
    // equal from run to run while the texts do; a new version text alters h3 and with it
    // DeviceIdentifier, but not VendorId or DeviceId.
    std::uint32_t h1 = fnv1a(probe.vendor), h2 = fnv1a(probe.renderer), h3 = fnv1a(probe.version);
    pIdentifier->VendorId = h1 & 0xFFFF;
    pIdentifier->DeviceId = h2 & 0xFFFF;
    pIdentifier->SubSysId = 0;
    pIdentifier->Revision = 0;
    pIdentifier->DeviceIdentifier.Data1 = h1;
    pIdentifier->DeviceIdentifier.Data2 = static_cast<WORD>(h2 >> 16);
    pIdentifier->DeviceIdentifier.Data3 = static_cast<WORD>(h2);
    for (int i = 0; i < 4; ++i) {
        pIdentifier->DeviceIdentifier.Data4[i] = static_cast<BYTE>(h3 >> (8 * i));
        pIdentifier->DeviceIdentifier.Data4[i + 4] = static_cast<BYTE>((h1 ^ h2) >> (8 * i));
    }
    pIdentifier->WHQLLevel = 0;
    return D3D_OK;
}

UINT GLDirect3D::GetAdapterModeCount(UINT adapter) { return adapter == 0 ? static_cast<UINT>(modes.size()) : 0; }

HRESULT GLDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* pMode) {
    if (adapter != 0 || !pMode || mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *pMode = modes[mode];
    return D3D_OK;
}

HRESULT GLDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) {
    if (adapter != 0 || !pMode || !bReady)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0)
        return D3DERR_NOTAVAILABLE;
    *pMode = D3DDISPLAYMODE{static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
                            formatOf(m.format)};
    return D3D_OK;
}

HRESULT GLDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* pCaps) {
    if (adapter != 0 || !pCaps || !bReady)
        return D3DERR_INVALIDCALL;
    // There is no separate reference rasteriser: both types draw through GL.
    if (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF)
        return D3DERR_NOTAVAILABLE;
    *pCaps = layerCaps();
    // layerCaps fills in HAL; the caller gets back the type it asked for.
    pCaps->DeviceType = deviceType;
    return D3D_OK;
}

// The behaviour flags are ignored. On failure *ppDevice is left as it was.
HRESULT GLDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND hFocusWindow, DWORD,
                                 D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice8** ppDevice) {
    if (adapter != 0 || !pParams || !ppDevice || !hFocusWindow || !bReady)
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps;
    if (FAILED(GetDeviceCaps(adapter, deviceType, &caps)))
        return D3DERR_NOTAVAILABLE;
    GLDevice* device = new GLDevice(hFocusWindow, *pParams, caps);
    if (!device->bReady) {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *ppDevice = device;
    return D3D_OK;
}

// Returns an object holding one reference that the caller must Release, or null for a different
// SDK version or when the constructor did not finish.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    GLDirect3D* d3d = new GLDirect3D();
    if (!d3d->bReady) {
        // The destructor is private, so the failed object goes through Release, which also ends
        // SDL video if it was started.
        d3d->Release();
        return nullptr;
    }
    return d3d;
}

// The cast has no runtime check: the pointer must be a GLDevice, as CreateDevice makes. Null is
// ignored.
void d3d8SimulateDeviceLoss(IDirect3DDevice8* pDevice, int lostPolls) {
    if (pDevice)
        static_cast<GLDevice*>(pDevice)->simulateLoss(lostPolls);
}
