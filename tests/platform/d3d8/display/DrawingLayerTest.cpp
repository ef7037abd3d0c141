// The drawing layer on the test display: what a frame draws must read back
// pixel for pixel, textures and vertex buffers must outlive a reset, and the
// simulated device loss must walk the states the frame loop recovers from.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/GLDevice.h"
#include "platform/d3d8/GLTexture.h"
#include "platform/win32/WinWindow.h"

#include "support/ScratchFolder.h"
#include "support/ScratchFontConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Vertex {
    float x, y, z;
    DWORD color;
    float u, v;
};
constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DrawingLayer : public ::testing::Test {
protected:
    void SetUp() override {
        window = createMainWindow("layer test", 640, 480);
        ASSERT_NE(window, nullptr) << getWindowError();
        ShowWindow(window, SW_SHOWNORMAL);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = parameters(640, 480);
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        applyEngineState();
    }
    void TearDown() override {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        destroyMainWindow(window);
    }

    static D3DPRESENT_PARAMETERS parameters(UINT w, UINT h) {
        D3DPRESENT_PARAMETERS pp;
        std::memset(&pp, 0, sizeof pp);
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        return pp;
    }

    // The engine's projection and default camera: one unit at z = 0 is one
    // logical pixel, the eye offset by the default texel alignment.
    void applyEngineState(float alignX = 0.5f, float alignY = -0.5f) {
        D3DXMATRIX projection, view, world;
        D3DXMatrixPerspectiveLH(&projection, 2.0f, 1.5f, 1.0f, 1048576.0f);
        D3DXVECTOR3 eye{alignX, alignY, -320.0f}, at{alignX, alignY, 0.0f}, up{0.0f, 1.0f, 0.0f};
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixIdentity(&world);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetVertexShader(FVF);
    }

    void setFilter(DWORD filter) {
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    }

    IDirect3DTexture8* makeTexture(UINT w, UINT h, const std::vector<std::uint32_t>& texels) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(D3DXCreateTexture(device, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &texels[y * w], w * 4);
        t->UnlockRect(0);
        return t;
    }

    // A w x h quad whose top-left corner lands on pixel (px, py) of a 640 x
    // 480 target, as a four-vertex strip in a managed vertex buffer.
    IDirect3DVertexBuffer8* makeQuad(int px, int py, float w, float h, DWORD color) {
        float left = static_cast<float>(px - 320), top = static_cast<float>(240 - py);
        Vertex v[4] = {{left, top, 0, color, 0, 0},
                       {left + w, top, 0, color, 1, 0},
                       {left, top - h, 0, color, 0, 1},
                       {left + w, top - h, 0, color, 1, 1}};
        IDirect3DVertexBuffer8* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, FVF, D3DPOOL_MANAGED, &vb),
                  D3D_OK);
        BYTE* p = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(p, v, sizeof v);
        vb->Unlock();
        return vb;
    }

    void drawQuad(IDirect3DVertexBuffer8* vb, IDirect3DTexture8* texture) {
        device->SetTexture(0, texture);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    // The back buffer as the engine copies it: through an A8R8G8B8 image surface.
    std::vector<std::uint32_t> grab(UINT w = 640, UINT h = 480) {
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(device->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &image), D3D_OK);
        EXPECT_EQ(
            D3DXLoadSurfaceFromSurface(image, nullptr, nullptr, back, nullptr, nullptr, D3DX_FILTER_NONE, 0),
            D3D_OK);
        back->Release();
        D3DLOCKED_RECT lr;
        EXPECT_EQ(image->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint32_t> pixels(w * h);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(&pixels[y * w], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, w * 4);
        image->UnlockRect();
        image->Release();
        return pixels;
    }

    static std::vector<std::uint32_t> pattern(UINT w, UINT h) {
        std::vector<std::uint32_t> t(w * h);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                t[y * w + x] =
                    0xFF000000u | ((x * 16 + 7) << 16) | ((y * 16 + 3) << 8) | ((x * 7 + y * 11) & 0xFF);
        return t;
    }

    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

int channel(std::uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

TEST_F(DrawingLayer, ClearedColourReadsBackOpaque) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    std::vector<std::uint32_t> p = grab();
    EXPECT_EQ(p[0], 0xFF204060u);
    EXPECT_EQ(p[639 + 479 * 640], 0xFF204060u);
    // A rectangle clear touches only its rectangle, in top-down rows.
    D3DRECT r{10, 20, 30, 40};
    device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    p = grab();
    EXPECT_EQ(p[10 + 20 * 640], 0xFFFF0000u);
    EXPECT_EQ(p[29 + 39 * 640], 0xFFFF0000u);
    EXPECT_EQ(p[30 + 39 * 640], 0xFF204060u);
    EXPECT_EQ(p[10 + 40 * 640], 0xFF204060u);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DrawingLayer, TexturedQuadAtDefaultAlignmentReproducesItsTexels) {
    const UINT size = 16;
    std::vector<std::uint32_t> texels = pattern(size, size);
    IDirect3DTexture8* texture = makeTexture(size, size, texels);
    IDirect3DVertexBuffer8* vb = makeQuad(100, 50, size, size, 0xFFFFFFFFu);
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        SCOPED_TRACE(filter == D3DTEXF_POINT ? "point filter" : "linear filter");
        setFilter(filter);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(vb, texture);
        std::vector<std::uint32_t> p = grab();
        int wrong = 0;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                if (p[(50 + y) * 640 + 100 + x] != texels[y * size + x])
                    ++wrong;
        EXPECT_EQ(wrong, 0);
        // Nothing spills outside the quad.
        EXPECT_EQ(p[49 * 640 + 100], 0xFF000000u);
        EXPECT_EQ(p[50 * 640 + 99], 0xFF000000u);
        EXPECT_EQ(p[(50 + size) * 640 + 100], 0xFF000000u);
        EXPECT_EQ(p[50 * 640 + 100 + size], 0xFF000000u);
    }
    vb->Release();
    texture->Release();
}

TEST_F(DrawingLayer, BlendsOverTheTargetAndRejectsFullyTransparentTexels) {
    // Left half of the texture half transparent white, right half alpha 0.
    std::vector<std::uint32_t> texels(8 * 8);
    for (int i = 0; i < 64; ++i)
        texels[i] = (i % 8) < 4 ? 0x80FFFFFFu : 0x00FFFFFFu;
    IDirect3DTexture8* texture = makeTexture(8, 8, texels);
    IDirect3DVertexBuffer8* vb = makeQuad(200, 200, 8, 8, 0xFFFFFFFFu);
    setFilter(D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // Even with blending off, the alpha test keeps alpha 0 out.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    drawQuad(vb, texture);
    std::vector<std::uint32_t> p = grab();
    EXPECT_EQ(p[200 * 640 + 206] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(p[200 * 640 + 201] & 0xFFFFFFu, 0xFFFFFFu);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    drawQuad(vb, texture);
    p = grab();
    std::uint32_t mixed = p[203 * 640 + 202];
    EXPECT_NEAR(channel(mixed, 16), 128, 1);
    EXPECT_NEAR(channel(mixed, 8), 128, 1);
    EXPECT_NEAR(channel(mixed, 0), 255, 1);
    EXPECT_EQ(p[203 * 640 + 206] & 0xFFFFFFu, 0x0000FFu);
    vb->Release();
    texture->Release();
}

TEST_F(DrawingLayer, StageZeroFollowsItsOperationsAndOutputsTheSecondArgumentWithoutTexture) {
    std::vector<std::uint32_t> texels(4 * 4, 0xFF808080u);
    IDirect3DTexture8* texture = makeTexture(4, 4, texels);
    IDirect3DVertexBuffer8* vb = makeQuad(300, 300, 4, 4, 0xFF00FF00u);
    setFilter(D3DTEXF_POINT);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000u);
    struct Case {
        const char* name;
        bool bTexture;
        DWORD colorOp, colorArg2;
        std::uint32_t expected;
    } cases[] = {
        {"modulate texture by diffuse", true, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0x008000u},
        {"modulate texture by factor", true, D3DTOP_MODULATE, D3DTA_TFACTOR, 0x800000u},
        {"texture alone", true, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0x808080u},
        {"second argument", true, D3DTOP_SELECTARG2, D3DTA_TFACTOR, 0xFF0000u},
        {"no texture gives diffuse", false, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0x00FF00u},
        {"no texture gives factor", false, D3DTOP_MODULATE, D3DTA_TFACTOR, 0xFF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.colorArg2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(vb, c.bTexture ? texture : nullptr);
        std::vector<std::uint32_t> p = grab();
        std::uint32_t got = p[301 * 640 + 301] & 0xFFFFFFu;
        EXPECT_NEAR(channel(got, 16), channel(c.expected, 16), 1);
        EXPECT_NEAR(channel(got, 8), channel(c.expected, 8), 1);
        EXPECT_NEAR(channel(got, 0), channel(c.expected, 0), 1);
    }
    vb->Release();
    texture->Release();
}

TEST_F(DrawingLayer, LocksKeepUntouchedTexelsAndSurfacesCopyRectangles) {
    std::vector<std::uint32_t> texels = pattern(8, 8);
    IDirect3DTexture8* texture = makeTexture(8, 8, texels);
    RECT r{2, 2, 4, 4};
    D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, &r, D3DLOCK_DISCARD), D3D_OK);
    static_cast<std::uint32_t*>(lr.pBits)[0] = 0xFF123456u;
    texture->UnlockRect(0);
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* all = static_cast<const std::uint32_t*>(lr.pBits);
    EXPECT_EQ(all[2 * 8 + 2], 0xFF123456u);
    EXPECT_EQ(all[2 * 8 + 3], texels[2 * 8 + 3]);
    EXPECT_EQ(all[0], texels[0]);
    texture->UnlockRect(0);

    IDirect3DTexture8* other = makeTexture(8, 8, std::vector<std::uint32_t>(64, 0));
    IDirect3DSurface8* src = nullptr;
    IDirect3DSurface8* dst = nullptr;
    texture->GetSurfaceLevel(0, &src);
    other->GetSurfaceLevel(0, &dst);
    RECT from{1, 1, 3, 2};
    POINT to{5, 6};
    EXPECT_EQ(device->CopyRects(src, &from, 1, dst, &to), D3D_OK);
    RECT outside{0, 0, 9, 1};
    EXPECT_EQ(device->CopyRects(src, &outside, 1, dst, &to), D3DERR_INVALIDCALL);
    ASSERT_EQ(other->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    all = static_cast<const std::uint32_t*>(lr.pBits);
    EXPECT_EQ(all[6 * 8 + 5], texels[1 * 8 + 1]);
    EXPECT_EQ(all[6 * 8 + 6], texels[1 * 8 + 2]);
    EXPECT_EQ(all[6 * 8 + 7], 0u);
    EXPECT_EQ(all[7 * 8 + 5], 0u);
    other->UnlockRect(0);
    src->Release();
    dst->Release();
    other->Release();
    texture->Release();
}

TEST_F(DrawingLayer, TexturesAndVertexBuffersSurviveReset) {
    std::vector<std::uint32_t> texels = pattern(8, 8);
    IDirect3DTexture8* texture = makeTexture(8, 8, texels);
    IDirect3DVertexBuffer8* vb = makeQuad(10, 10, 8, 8, 0xFFFFFFFFu);
    setFilter(D3DTEXF_POINT);
    drawQuad(vb, texture); // the texture now lives in GL as well
    D3DPRESENT_PARAMETERS pp = parameters(320, 240);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    // Reset returns the device to its default states; the engine sets its own again.
    applyEngineState();
    setFilter(D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawQuad(vb, texture);
    std::vector<std::uint32_t> p = grab(320, 240);
    // The 640 x 480 logical screen on a 320 x 240 buffer: every other texel.
    EXPECT_EQ(p[5 * 320 + 5], texels[0]);
    EXPECT_EQ(p[6 * 320 + 7], texels[2 * 8 + 4]);
    vb->Release();
    texture->Release();
}

// Texels of the kind the layer keeps in one channel (white with coverage),
// in two (greys with their alpha) and of kinds it keeps in four.
struct TexelKind {
    const char* name;
    std::uint32_t (*texel)(UINT x, UINT y);
};
const TexelKind texelKinds[] = {
    {"white with coverage", [](UINT x, UINT y) { return ((x * 37u + y * 11u) & 0xFFu) << 24 | 0x00FFFFFFu; }},
    {"greys with alpha",
     [](UINT x, UINT y) { return ((x * 29u + y * 13u) & 0xFFu) << 24 | (x * 30u + y) * 0x010101u; }},
    {"opaque",
     [](UINT x, UINT y) {
         return 0xFF000000u | (x * 16u + 7u) << 16 | (y * 16u + 3u) << 8 | ((x * 7u + y) & 0xFFu);
     }},
    {"translucent colours",
     [](UINT x, UINT y) { return (x * 30u + 10u) << 24 | (y * 16u) << 16 | 0x8000u | (x * y & 0xFFu); }},
};

std::vector<std::uint32_t> texelsOf(const TexelKind& kind, UINT w, UINT h) {
    std::vector<std::uint32_t> t(w * h);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            t[y * w + x] = kind.texel(x, y);
    return t;
}

TEST_F(DrawingLayer, TexturesKeptOnlyInGLLockAndDrawTheirTexelsExactly) {
    // Once drawn, a texture's texels live in GL alone. A lock must still read
    // them as written, and a lock that changes some (even to texels its store
    // could not hold) must draw exactly what a texture uploaded fresh with
    // the changed texels draws.
    const UINT size = 8;
    setFilter(D3DTEXF_POINT);
    IDirect3DVertexBuffer8* vb = makeQuad(100, 100, size, size, 0xFFFFFFFFu);
    for (const TexelKind& kind : texelKinds) {
        SCOPED_TRACE(kind.name);
        std::vector<std::uint32_t> texels = texelsOf(kind, size, size);
        IDirect3DTexture8* texture = makeTexture(size, size, texels);
        drawQuad(vb, texture);
        device->Present(nullptr, nullptr, nullptr, nullptr);

        D3DLOCKED_RECT lr;
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        int wrong = 0;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                wrong +=
                    static_cast<const std::uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] != texels[y * size + x];
        texture->UnlockRect(0);
        EXPECT_EQ(wrong, 0) << "a read lock returns the texels as written";

        // A rectangle with texels of another kind: red, half transparent.
        RECT r{2, 3, 5, 4};
        ASSERT_EQ(texture->LockRect(0, &lr, &r, 0), D3D_OK);
        auto* row = static_cast<std::uint32_t*>(lr.pBits);
        EXPECT_EQ(row[1], texels[3 * size + 3]) << "a writing lock starts from the texels it covers";
        row[0] = row[2] = 0x80FF0000u;
        texture->UnlockRect(0);
        texels[3 * size + 2] = texels[3 * size + 4] = 0x80FF0000u;

        IDirect3DTexture8* fresh = makeTexture(size, size, texels);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
        drawQuad(vb, texture);
        std::vector<std::uint32_t> changed = grab();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
        drawQuad(vb, fresh);
        EXPECT_TRUE(grab() == changed);
        fresh->Release();
        texture->Release();
    }
    vb->Release();
}

TEST_F(DrawingLayer, TexturesDrawTheSamePixelsAfterAResetAndAfterANewDevice) {
    // Managed textures are never loaded again: they keep their texels through
    // a reset (the GL context stays) and through the device being destroyed
    // and created again (they are read back just before it goes).
    const UINT size = 8;
    std::vector<IDirect3DTexture8*> textures;
    for (const TexelKind& kind : texelKinds)
        textures.push_back(makeTexture(size, size, texelsOf(kind, size, size)));
    auto drawAll = [&] {
        applyEngineState();
        setFilter(D3DTEXF_POINT);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            IDirect3DVertexBuffer8* vb = makeQuad(50 + 20 * static_cast<int>(i), 60, size, size, 0xFFFFFFFFu);
            drawQuad(vb, textures[i]);
            vb->Release();
        }
        return grab();
    };
    std::vector<std::uint32_t> before = drawAll();
    D3DPRESENT_PARAMETERS pp = parameters(640, 480);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_TRUE(drawAll() == before) << "after a reset";

    device->Release();
    device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    EXPECT_TRUE(drawAll() == before) << "on a new device";
    for (IDirect3DTexture8* t : textures)
        t->Release();
}

TEST_F(DrawingLayer, SimulatedLossIsLostThenNotResetUntilReset) {
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    d3d8SimulateDeviceLoss(device, 2);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = parameters(640, 480);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST) << "a lost device cannot be reset yet";
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DrawingLayer, RejectsDrawsOutsideTheBuffer) {
    IDirect3DVertexBuffer8* vb = makeQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 1), D3DERR_INVALIDCALL);
    // A count whose vertex total wraps around 32 bits is still outside.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x55555556u), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, 2, 1), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(vb->Lock(64, 64, &p, 0), D3DERR_INVALIDCALL);
    vb->Release();
}

TEST_F(DrawingLayer, GatheredDrawsKeepWhatEachDrawSaw) {
    // Draws that share every state are gathered; each must still use its own
    // world transform, the vertices as they were when it was issued, and the
    // texels as they were before a later lock changed them.
    setFilter(D3DTEXF_POINT);
    IDirect3DTexture8* texture = makeTexture(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u));
    IDirect3DVertexBuffer8* vb = makeQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 10, -20, 0);
    drawQuad(vb, texture); // at (0, 0)
    device->SetTransform(D3DTS_WORLD, &move);
    drawQuad(vb, texture); // at (10, 20)
    // Rewrite the buffer: a draw already issued keeps its vertices.
    Vertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
    for (int i = 0; i < 4; ++i)
        v[i].x += 40;
    vb->Unlock();
    drawQuad(vb, texture); // at (50, 20)
    // Change the texels: what was drawn before stays red.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int i = 0; i < 16; ++i)
        static_cast<std::uint32_t*>(lr.pBits)[i] = 0xFF00FF00u;
    texture->UnlockRect(0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    drawQuad(vb, texture); // at (40, 0), green
    std::vector<std::uint32_t> p = grab();
    EXPECT_EQ(p[1 * 640 + 1], 0xFFFF0000u);
    EXPECT_EQ(p[21 * 640 + 11], 0xFFFF0000u);
    EXPECT_EQ(p[21 * 640 + 51], 0xFFFF0000u);
    EXPECT_EQ(p[1 * 640 + 41], 0xFF00FF00u);
    EXPECT_EQ(p[21 * 640 + 31], 0xFF000000u);
    vb->Release();
    texture->Release();
}

TEST_F(DrawingLayer, ATextureRewrittenBetweenDrawsOfOneFrameDrawsWhatEachDrawSaw) {
    // A glyph cache is refilled between the strings it draws. Each draw must
    // show the texels of its moment, the untouched texels must survive every
    // rewrite, and the GL textures behind it stay bounded and are used again
    // in later frames.
    setFilter(D3DTEXF_POINT);
    const std::uint32_t background = 0xFF203040u;
    IDirect3DTexture8* texture = makeTexture(4, 4, std::vector<std::uint32_t>(16, background));
    GLTexture* gl = static_cast<GLTexture*>(texture);
    const int writes = static_cast<int>(GLTexture::MAX_GL_NAMES) + 3; // past the bound, too
    auto colourOf = [](int i) {
        return 0xFF000000u | static_cast<std::uint32_t>(i * 20 + 10) << 16 | 0x00FF00u;
    };
    auto rewriteLeftHalf = [&](std::uint32_t colour) {
        RECT left{0, 0, 2, 4};
        D3DLOCKED_RECT lr;
        ASSERT_EQ(texture->LockRect(0, &lr, &left, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = colour;
        texture->UnlockRect(0);
    };
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        for (int i = 0; i < writes; ++i) {
            rewriteLeftHalf(colourOf(i + frame));
            IDirect3DVertexBuffer8* vb = makeQuad(8 * i, 0, 4, 4, 0xFFFFFFFFu);
            drawQuad(vb, texture);
            vb->Release();
        }
        std::vector<std::uint32_t> p = grab();
        for (int i = 0; i < writes; ++i) {
            EXPECT_EQ(p[1 * 640 + 8 * i], colourOf(i + frame)) << "draw " << i;
            EXPECT_EQ(p[2 * 640 + 8 * i + 3], background) << "draw " << i;
        }
        EXPECT_LE(gl->glNameCount(), GLTexture::MAX_GL_NAMES);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // A lock that reads sees the last texels written.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(lr.pBits)[0], colourOf(writes));
    EXPECT_EQ(static_cast<std::uint32_t*>(lr.pBits)[3], background);
    texture->UnlockRect(0);
    // And the texels outlive the device.
    device->Release();
    device = nullptr;
    D3DPRESENT_PARAMETERS pp = parameters(640, 480);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    applyEngineState();
    setFilter(D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    IDirect3DVertexBuffer8* vb = makeQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    drawQuad(vb, texture);
    vb->Release();
    std::vector<std::uint32_t> p = grab();
    EXPECT_EQ(p[0], colourOf(writes));
    EXPECT_EQ(p[3], background);
    texture->Release();
}

// A quad of w x h pixels at (px, py) showing texture coordinates (u0, v0)
// to (u1, v1), drawn from user memory.
void drawUv(IDirect3DDevice8* device, IDirect3DTexture8* texture, int px, int py, float w, float h, float u0,
            float v0, float u1, float v1) {
    float left = static_cast<float>(px - 320), top = static_cast<float>(240 - py);
    Vertex v[4] = {{left, top, 0, 0xFFFFFFFFu, u0, v0},
                   {left + w, top, 0, 0xFFFFFFFFu, u1, v0},
                   {left, top - h, 0, 0xFFFFFFFFu, u0, v1},
                   {left + w, top - h, 0, 0xFFFFFFFFu, u1, v1}};
    device->SetTexture(0, texture);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
}

TEST_F(DrawingLayer, GreyTexturesTakeTwoBytesATexelAndDrawAsIfHeldInFour) {
    // A glyph cache on transparent black holds greys only. Its store keeps
    // the grey and the alpha; filtered draws of it must match, pixel for
    // pixel, those of the same texels in a texture held in four channels.
    const UINT size = 16;
    std::vector<std::uint32_t> greys(size * size);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            greys[y * size + x] = (x * 17u + y * 5u) % 256u << 24 | (y * 16u + x) * 0x010101u;
    std::vector<std::uint32_t> coloured = greys;
    coloured[size * size - 1] = 0xFF2040C0u; // beyond what the clamped draws read
    const std::size_t before = GLTexture::storedBytes();
    IDirect3DTexture8* grey = makeTexture(size, size, greys);
    EXPECT_EQ(GLTexture::storedBytes() - before, size * size * 2);
    IDirect3DTexture8* full = makeTexture(size, size, coloured);
    setFilter(D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    const float t = 1.0f / size;
    struct Case {
        const char* what;
        float w, h, u0, v0, u1, v1;
    } cases[] = {
        {"magnified", 48, 40, 0, 0, 8 * t, 8 * t},
        {"shifted a third of a texel", 10, 10, t / 3, t / 3, 10.33f * t, 10.33f * t},
        {"minified", 5, 3, 0, 0, 12 * t, 12 * t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> frames[2];
        for (int i = 0; i < 2; ++i) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF306090u, 1.0f, 0);
            drawUv(device, i ? full : grey, 21, 13, c.w, c.h, c.u0, c.v0, c.u1, c.v1);
            frames[i] = grab();
        }
        EXPECT_TRUE(frames[0] == frames[1]);
    }
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTexture(0, nullptr);
    full->Release();
    grey->Release();

    // A glyph cache's first texels go into a part of it; the rest stays
    // zero, which a grey store holds too.
    IDirect3DTexture8* cache = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cache), D3D_OK);
    RECT part{0, 0, 4, 4};
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cache->LockRect(0, &lr, &part, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = 0x80FFFFFFu;
    cache->UnlockRect(0);
    GLTexture* gl = static_cast<GLTexture*>(cache);
    EXPECT_EQ(GLTexture::storedBytes() - before, std::size_t{gl->storeWidth()} * gl->storeHeight() * 2);
    cache->Release();
    EXPECT_EQ(GLTexture::storedBytes(), before);
}

TEST_F(DrawingLayer, AGlyphCacheGivesBackTheGLTexturesItNoLongerNeeds) {
    // One busy frame rewrites a texture between its draws and so spreads it
    // over several GL textures. Those no draw reads for a while are deleted;
    // the texture still draws its last texels and can spread again.
    setFilter(D3DTEXF_POINT);
    IDirect3DTexture8* texture = makeTexture(4, 4, std::vector<std::uint32_t>(16, 0xFF203040u));
    GLTexture* gl = static_cast<GLTexture*>(texture);
    const std::size_t one = GLTexture::storedBytes();
    auto busyFrame = [&](std::uint32_t first) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        for (int i = 0; i < 4; ++i) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] =
                        first + i;
            texture->UnlockRect(0);
            IDirect3DVertexBuffer8* vb = makeQuad(8 * i, 0, 4, 4, 0xFFFFFFFFu);
            drawQuad(vb, texture);
            vb->Release();
        }
        std::vector<std::uint32_t> p = grab();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p[8 * i], first + i) << "draw " << i;
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    busyFrame(0xFF104000u);
    EXPECT_EQ(gl->glNameCount(), 4u);
    EXPECT_GT(GLTexture::storedBytes(), one);
    // Quiet frames that draw it once each keep only the GL texture in use.
    IDirect3DVertexBuffer8* vb = makeQuad(100, 0, 4, 4, 0xFFFFFFFFu);
    for (std::uint64_t frame = 0; frame <= GLTexture::IDLE_FRAMES; ++frame) {
        drawQuad(vb, texture);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(gl->glNameCount(), 1u);
    EXPECT_EQ(GLTexture::storedBytes(), one);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    drawQuad(vb, texture);
    EXPECT_EQ(grab()[100], 0xFF104003u);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    vb->Release();
    busyFrame(0xFF600000u);
    EXPECT_EQ(gl->glNameCount(), 4u);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(DrawingLayer, ATextureKeepsOnlyTheCornerItsDrawsReadAndDrawsAsIfHeldWhole) {
    // A 256 x 256 texture with a 64 x 32 picture in its top-left corner, the
    // rest zero, as a padded image's texture is. GL holds a corner of it (a
    // power-of-two fraction of each side) as large as the draws read; each
    // draw must read back exactly as the same draw of a texture GL holds whole.
    const UINT size = 256, picW = 64, picH = 32;
    std::vector<std::uint32_t> texels(size * size, 0u);
    std::vector<std::uint32_t> pic = pattern(picW, picH);
    for (UINT y = 0; y < picH; ++y)
        for (UINT x = 0; x < picW; ++x)
            texels[y * size + x] = (pic[y * picW + x] & 0x00FFFFFFu) | ((x * 2 + y * 3 + 40) << 24);
    const std::size_t before = GLTexture::storedBytes();
    IDirect3DTexture8* whole = makeTexture(size, size, texels);
    // Read far outside once: from then on GL holds all of it.
    setFilter(D3DTEXF_LINEAR);
    drawUv(device, whole, 0, 0, 4, 4, -64, -64, 64, 64);
    grab(); // sends the draw
    ASSERT_EQ(static_cast<GLTexture*>(whole)->storeWidth(), size);
    ASSERT_EQ(static_cast<GLTexture*>(whole)->storeHeight(), size);
    EXPECT_EQ(GLTexture::storedBytes() - before, size * size * 4);

    struct Case {
        const char* what;
        DWORD filter, address;
        float w, h, u0, v0, u1, v1;
        UINT storeW, storeH; // what GL holds after the draw
    };
    const float t = 1.0f / size;
    const Case cases[] = {
        {"filtered, texel for texel", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, picW, picH, 0, 0, picW * t, picH * t,
         64, 32},
        {"unfiltered, texel for texel", D3DTEXF_POINT, D3DTADDRESS_CLAMP, picW, picH, 0, 0, picW * t,
         picH * t, 128, 64},
        {"filtered, the picture's edge", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 3 * picW, 3 * picH, 0, 0,
         picW * t, picH * t, 128, 64},
        {"filtered, shifted half a texel", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, picW, picH, 0.5f * t, 0.5f * t,
         (picW + 0.5f) * t, (picH + 0.5f) * t, 128, 64},
        {"into the zeros", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 100, 60, 0, 0, 100 * t, 60 * t, 128, 64},
        {"filtered, wrapping back across the near edge", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, picW, picH, 0, 0,
         picW / 2 * t, picH / 2 * t, 128, 64},
        {"wrapping past the edge", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 160, 100, -0.25f, -0.125f, 0.375f, 0.25f,
         size, size},
        {"clamped past the far edge", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 200, 150, 0, 0, 1.5f, 1.25f, size,
         size},
        {"mirrored across the near edge", D3DTEXF_POINT, D3DTADDRESS_MIRROR, 80, 48, -(picW * t), -(picH * t),
         picW * t, picH * t, size, size},
        {"minified", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 13, 7, 0, 0, picW * t, picH * t, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture8* corner = makeTexture(size, size, texels);
        GLTexture* gl = static_cast<GLTexture*>(corner);
        EXPECT_EQ(gl->storeWidth(), 64u);
        EXPECT_EQ(gl->storeHeight(), 32u);
        setFilter(c.filter);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, c.address);
        std::vector<std::uint32_t> frames[2];
        for (int i = 0; i < 2; ++i) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
            drawUv(device, i ? corner : whole, 17, 9, c.w, c.h, c.u0, c.v0, c.u1, c.v1);
            frames[i] = grab();
        }
        int differ = 0;
        for (std::size_t k = 0; k < frames[0].size(); ++k)
            differ += frames[0][k] != frames[1][k];
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(gl->storeWidth(), c.storeW);
        EXPECT_EQ(gl->storeHeight(), c.storeH);
        corner->Release();
    }
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTexture(0, nullptr); // the stage's reference

    // Locks read zero beyond what GL holds, and a texel written there
    // enlarges it with every texel kept.
    IDirect3DTexture8* corner = makeTexture(size, size, texels);
    GLTexture* gl = static_cast<GLTexture*>(corner);
    EXPECT_EQ(GLTexture::storedBytes() - before, size * size * 4 + 64 * 32 * 4);
    RECT far{100, 70, 102, 71};
    D3DLOCKED_RECT lr;
    ASSERT_EQ(corner->LockRect(0, &lr, &far, 0), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(lr.pBits)[0], 0u);
    static_cast<std::uint32_t*>(lr.pBits)[1] = 0xFF00FF00u;
    corner->UnlockRect(0);
    EXPECT_EQ(gl->storeWidth(), 128u);
    EXPECT_EQ(gl->storeHeight(), 128u);
    ASSERT_EQ(corner->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    int wrong = 0;
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x) {
            std::uint32_t want = x == 101 && y == 70 ? 0xFF00FF00u : texels[y * size + x];
            wrong += reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] !=
                     want;
        }
    corner->UnlockRect(0);
    EXPECT_EQ(wrong, 0);
    corner->Release();
    whole->Release();
    EXPECT_EQ(GLTexture::storedBytes(), before);
}

TEST_F(DrawingLayer, OpaqueDrawsReplaceTheTargetAndTranslucentOnesStillBlend) {
    // Source-alpha blending of fully opaque fragments is skipped; whatever
    // makes a fragment translucent (a vertex, the factor, a texel written
    // later into an opaque texture, a border beyond its edge) must blend.
    setFilter(D3DTEXF_POINT);
    const std::uint32_t target = 0xFF0000FFu;
    struct Case {
        const char* name;
        DWORD diffuse, factor, alphaArg2;
        std::uint32_t rewritten; // 0: the texture stays as made
        bool bBorder;
        std::uint32_t expected;
    } cases[] = {
        {"opaque texture and vertices", 0xFFFFFFFFu, 0xFFFFFFFFu, D3DTA_DIFFUSE, 0, false, 0xFF804020u},
        {"translucent vertices", 0x80FFFFFFu, 0xFFFFFFFFu, D3DTA_DIFFUSE, 0, false, 0xFF40208Fu},
        {"translucent factor", 0xFFFFFFFFu, 0x80FFFFFFu, D3DTA_TFACTOR, 0, false, 0xFF40208Fu},
        {"a translucent texel written later", 0xFFFFFFFFu, 0xFFFFFFFFu, D3DTA_DIFFUSE, 0x80804020u, false,
         0xFF40208Fu},
        {"an opaque texel written later", 0xFFFFFFFFu, 0xFFFFFFFFu, D3DTA_DIFFUSE, 0xFF804020u, false,
         0xFF804020u},
        {"a clear border beyond the edge", 0xFFFFFFFFu, 0xFFFFFFFFu, D3DTA_DIFFUSE, 0, true, target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* texture = makeTexture(4, 4, std::vector<std::uint32_t>(16, 0xFF804020u));
        if (c.rewritten) {
            RECT one{0, 0, 1, 1};
            D3DLOCKED_RECT lr;
            ASSERT_EQ(texture->LockRect(0, &lr, &one, 0), D3D_OK);
            *static_cast<std::uint32_t*>(lr.pBits) = c.rewritten;
            texture->UnlockRect(0);
        }
        device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0);
        DWORD address = c.bBorder ? D3DTADDRESS_BORDER : D3DTADDRESS_WRAP;
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, target, 1.0f, 0);
        // With a border, the quad reaches one texture width past the edge.
        IDirect3DVertexBuffer8* vb = makeQuad(100, 100, 4, 4, c.diffuse);
        if (c.bBorder) {
            Vertex* v = nullptr;
            ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
            for (int i = 0; i < 4; ++i)
                v[i].u += 1.0f;
            vb->Unlock();
        }
        drawQuad(vb, texture);
        std::vector<std::uint32_t> p = grab();
        std::uint32_t got = p[100 * 640 + 100];
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(channel(got, shift), channel(c.expected, shift), 1) << "channel at bit " << shift;
        vb->Release();
        texture->Release();
    }
}

TEST_F(DrawingLayer, AnOpaqueCornerOfATextureDrawsAsOpaqueAndTheRestStillBlends) {
    // A mosaic tile: a texture cleared transparent, then an opaque image
    // written into its top-left 4 x 4. A draw that reads only that corner
    // may leave out blending and an alpha test that alpha 1 passes; a draw
    // that reaches the transparent rest, a test that alpha 1 fails, or a
    // translucent texel written into the corner later must not.
    setFilter(D3DTEXF_POINT);
    const std::uint32_t target = 0xFF0000FFu, image = 0xFF804020u;
    struct Case {
        const char* name;
        float reach; // of the texture's width and height, from its corner
        DWORD alphaFunc, alphaRef;
        std::uint32_t rewritten;                    // written at texel (1, 1) after the image; 0: none
        std::uint32_t expectedCorner, expectedRest; // at texels (1, 1) and (6, 6)
    } cases[] = {
        {"the corner alone", 0.5f, D3DCMP_GREATER, 0, 0, image, 0},
        {"the corner and the transparent rest", 1.0f, D3DCMP_GREATER, 0, 0, image, target},
        {"a test that alpha 1 fails", 0.5f, D3DCMP_LESS, 128, 0, target, 0},
        {"a reference that alpha 1 does not exceed", 0.5f, D3DCMP_GREATER, 255, 0, target, 0},
        {"a translucent texel written into the corner later", 0.5f, D3DCMP_GREATER, 0, 0x80804020u,
         0xFF40208Fu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* texture = makeTexture(8, 8, std::vector<std::uint32_t>(64, 0u));
        auto write = [&](const RECT& r, std::uint32_t texel) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(texture->LockRect(0, &lr, &r, 0), D3D_OK);
            for (LONG y = 0; y < r.bottom - r.top; ++y)
                for (LONG x = 0; x < r.right - r.left; ++x)
                    reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = texel;
            texture->UnlockRect(0);
        };
        write(RECT{0, 0, 4, 4}, image);
        if (c.rewritten)
            write(RECT{1, 1, 2, 2}, c.rewritten);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
        device->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, target, 1.0f, 0);
        const float side = 8 * c.reach;
        IDirect3DVertexBuffer8* vb = makeQuad(100, 100, side, side, 0xFFFFFFFFu);
        Vertex* v = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
        for (int i = 0; i < 4; ++i)
            v[i].u *= c.reach, v[i].v *= c.reach;
        vb->Unlock();
        drawQuad(vb, texture);
        std::vector<std::uint32_t> p = grab();
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(channel(p[101 * 640 + 101], shift), channel(c.expectedCorner, shift), 1)
                << "corner, bit " << shift;
            if (c.expectedRest) {
                EXPECT_NEAR(channel(p[106 * 640 + 106], shift), channel(c.expectedRest, shift), 1)
                    << "rest, bit " << shift;
            }
        }
        vb->Release();
        texture->Release();
    }
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
}

TEST_F(DrawingLayer, TheClearPartsOfASpriteAreLeftOutAndEveryTexelThatShowsStillDraws) {
    // A 16 x 16 sprite drawn one texel to a pixel over a pattern, blended by
    // its alpha: the pixels under its clear texels keep the pattern and the
    // others take its texels, whatever part of it is clear and however its
    // texels were written.
    setFilter(D3DTEXF_LINEAR);
    const UINT size = 16;
    IDirect3DTexture8* ground = makeTexture(64, 64, pattern(64, 64));
    IDirect3DVertexBuffer8* groundQuad = makeQuad(90, 90, 64, 64, 0xFFFFFFFFu);
    const std::uint32_t shown = 0xFF20C040u, clear = 0x00FFFFFFu;
    struct Write {
        RECT r;
        std::uint32_t texel;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        bool bMirrored;
    } cases[] = {
        {"a patch in the middle", {{{5, 6, 9, 11}, shown}}, false},
        {"clear throughout", {}, false},
        {"one texel written into a clear block", {{{0, 0, 16, 16}, clear}, {{13, 2, 14, 3}, shown}}, false},
        {"shown, cleared whole, then one texel elsewhere",
         {{{0, 0, 8, 8}, shown}, {{0, 0, 16, 16}, clear}, {{10, 12, 11, 13}, shown}},
         false},
        {"a clear write over part of what shows", {{{0, 0, 16, 16}, shown}, {{0, 0, 15, 16}, clear}}, false},
        {"mirrored", {{{1, 1, 4, 3}, shown}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> texels(size * size, 0u);
        IDirect3DTexture8* texture = makeTexture(size, size, texels);
        for (const Write& w : c.writes) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(texture->LockRect(0, &lr, &w.r, 0), D3D_OK);
            for (LONG y = w.r.top; y < w.r.bottom; ++y)
                for (LONG x = w.r.left; x < w.r.right; ++x) {
                    reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(lr.pBits) +
                                                     (y - w.r.top) * lr.Pitch)[x - w.r.left] = w.texel;
                    texels[y * size + x] = w.texel;
                }
            texture->UnlockRect(0);
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(groundQuad, ground);
        std::vector<std::uint32_t> before = grab();
        IDirect3DVertexBuffer8* vb = makeQuad(100, 100, size, size, 0xFFFFFFFFu);
        if (c.bMirrored) {
            Vertex* v = nullptr;
            ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
            for (int i = 0; i < 4; ++i)
                v[i].u = 1.0f - v[i].u;
            vb->Unlock();
        }
        drawQuad(groundQuad, ground);
        drawQuad(vb, texture);
        std::vector<std::uint32_t> p = grab();
        int wrong = 0;
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x) {
                std::uint32_t t = texels[y * size + (c.bMirrored ? size - 1 - x : x)];
                std::size_t at = (100 + y) * 640 + 100 + x;
                std::uint32_t expected = (t >> 24) == 0xFF ? t : before[at];
                wrong += (p[at] & 0xFFFFFFu) != (expected & 0xFFFFFFu);
            }
        EXPECT_EQ(wrong, 0);
        vb->Release();
        texture->Release();
    }

    // One draw of a lone triangle, a quad of clear texels and a quad of
    // texels that show, from one texture: leaving out the clear quad keeps
    // the others whole.
    std::vector<std::uint32_t> texels(size * size, 0u);
    for (UINT y = 4; y < 12; ++y)
        for (UINT x = 10; x < 14; ++x)
            texels[y * size + x] = shown;
    IDirect3DTexture8* texture = makeTexture(size, size, texels);
    auto corner = [](int px, int py, float u, float v) {
        return Vertex{static_cast<float>(px - 320), static_cast<float>(240 - py), 0, 0xFFFFFFFFu, u, v};
    };
    auto quad = [&](std::vector<Vertex>& out, int px, int py, int texelX) {
        float u0 = static_cast<float>(texelX) / size, u1 = static_cast<float>(texelX + 8) / size;
        Vertex tl = corner(px, py, u0, 0), tr = corner(px + 8, py, u1, 0), bl = corner(px, py + 16, u0, 1),
               br = corner(px + 8, py + 16, u1, 1);
        out.insert(out.end(), {tl, tr, bl, bl, tr, br});
    };
    std::vector<Vertex> list = {corner(200, 100, 0.5f, 0), corner(208, 100, 1, 0), corner(200, 116, 0.5f, 1)};
    quad(list, 250, 100, 0);
    quad(list, 300, 100, 8);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetTexture(0, texture);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3), list.data(),
                                      sizeof(Vertex)),
              D3D_OK);
    std::vector<std::uint32_t> p = grab();
    int wrong = 0;
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 8; ++x) {
            std::uint32_t t = texels[y * size + 8 + x];
            wrong += (p[(100 + y) * 640 + 300 + x] & 0xFFFFFFu) != ((t >> 24) ? t & 0xFFFFFFu : 0u);
            wrong += (p[(100 + y) * 640 + 250 + x] & 0xFFFFFFu) != 0u;
        }
    EXPECT_EQ(wrong, 0);
    // The triangle's texels (10, 4) and (11, 5) lie inside it.
    EXPECT_EQ(p[104 * 640 + 202] & 0xFFFFFFu, shown & 0xFFFFFFu);
    EXPECT_EQ(p[105 * 640 + 203] & 0xFFFFFFu, shown & 0xFFFFFFu);
    texture->Release();
    groundQuad->Release();
    ground->Release();
}

TEST_F(DrawingLayer, StageStatesThatComputeTheSameColoursShareOneProgram) {
    GLDevice* gl = static_cast<GLDevice*>(device);
    IDirect3DTexture8* texture = makeTexture(4, 4, std::vector<std::uint32_t>(16, 0xC0806040u));
    IDirect3DVertexBuffer8* vb = makeQuad(300, 300, 4, 4, 0xFF00FF00u);
    setFilter(D3DTEXF_POINT);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000u);
    struct Stage {
        bool bTexture;
        DWORD colorOp, colorArg1, colorArg2;
        DWORD alphaTest, alphaFunc;
    };
    struct Case {
        const char* name;
        Stage first, second;
        bool bShared, bSameColours;
    } cases[] = {
        {"a selection ignores the other argument",
         {true, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0},
         {true, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, 0},
         true,
         true},
        {"a disabled stage ignores both",
         {true, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0},
         {true, D3DTOP_DISABLE, D3DTA_TFACTOR, D3DTA_TEXTURE, 0, 0},
         true,
         true},
        {"without a texture only the second argument counts",
         {false, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, 0},
         {false, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0, 0},
         true,
         true},
        {"current is diffuse at stage 0",
         {true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0},
         {true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0, 0},
         true,
         true},
        {"an alpha test that always passes is none",
         {true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, TRUE, D3DCMP_ALWAYS},
         {true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, FALSE, D3DCMP_LESS},
         true,
         true},
        {"diffuse and factor differ",
         {true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0, 0},
         {true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0, 0},
         false,
         false},
    };
    auto drawWith = [&](const Stage& s, IDirect3DVertexBuffer8* quad) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, s.colorArg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, s.colorArg2);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, s.alphaTest);
        device->SetRenderState(D3DRS_ALPHAFUNC, s.alphaFunc ? s.alphaFunc : D3DCMP_ALWAYS);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuad(quad, s.bTexture ? texture : nullptr);
        return grab()[301 * 640 + 301];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t first = drawWith(c.first, vb);
        std::size_t programs = gl->programCount();
        std::uint32_t second = drawWith(c.second, vb);
        EXPECT_EQ(gl->programCount(), c.bShared ? programs : programs + 1);
        if (c.bSameColours)
            EXPECT_EQ(second, first);
        else
            EXPECT_NE(second, first);
        // Whatever the two share, the first draws as it did.
        EXPECT_EQ(drawWith(c.first, vb), first);
    }
    // The texel times a factor of one is the texel: the texture as it is
    // and times the factor share the factor's program, the factor sent as
    // white for the first. (Drawn texel for pixel, the texture as it is is
    // the bare program instead: see the next test.)
    IDirect3DVertexBuffer8* scaled = makeQuad(300, 300, 8, 8, 0xFF00FF00u);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    const Stage plain{true, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, 0, 0};
    const Stage byFactor{true, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE, 0, 0};
    std::uint32_t asItIs = drawWith(plain, scaled);
    std::size_t programs = gl->programCount();
    EXPECT_NE(drawWith(byFactor, scaled), asItIs);
    EXPECT_EQ(drawWith(plain, scaled), asItIs);
    EXPECT_EQ(gl->programCount(), programs);
    scaled->Release();
    vb->Release();
    texture->Release();
}

// A sprite drawn texel for pixel and blended by its alpha is the texture's
// bare texels: the program of the copies draws it (no other is made for
// it), and its pixels are the ones the factor's program draws for it under
// a white factor, at every alpha and over any ground.
TEST_F(DrawingLayer, ASpriteDrawnTexelForPixelTakesTheCopiesProgramForTheSamePixels) {
    GLDevice* gl = static_cast<GLDevice*>(device);
    setFilter(D3DTEXF_LINEAR);
    const UINT size = 16;
    IDirect3DTexture8* ground = makeTexture(64, 64, pattern(64, 64));
    IDirect3DVertexBuffer8* groundQuad = makeQuad(90, 90, 64, 64, 0xFFFFFFFFu);
    std::vector<std::uint32_t> texels(size * size);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            texels[y * size + x] = ((y * size + x) * 255 / (size * size - 1)) << 24 | (x * 15) << 16 |
                                   (y * 15) << 8 | ((x * 5 + y * 9) & 0xFF);
    IDirect3DTexture8* sprite = makeTexture(size, size, texels);
    IDirect3DVertexBuffer8* spriteQuad = makeQuad(100, 100, size, size, 0xFFFFFFFFu);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    auto stage = [&](DWORD op) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    };
    // The ground is an opaque image drawn texel for pixel: a copy.
    auto drawOverGround = [&](DWORD spriteOp) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        stage(D3DTOP_SELECTARG1);
        drawQuad(groundQuad, ground);
        stage(spriteOp);
        drawQuad(spriteQuad, sprite);
        return grab();
    };
    // Drawn alone, the sprite makes the program the copy then draws with.
    stage(D3DTOP_SELECTARG1);
    for (auto [quad, texture] : {std::pair{spriteQuad, sprite}, std::pair{groundQuad, ground}}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        const std::size_t before = gl->programCount();
        drawQuad(quad, texture);
        grab();
        EXPECT_EQ(gl->programCount(), quad == spriteQuad ? before + 1 : before);
    }
    const std::vector<std::uint32_t> byFactor = drawOverGround(D3DTOP_MODULATE);
    const std::vector<std::uint32_t> asItIs = drawOverGround(D3DTOP_SELECTARG1);
    int differing = 0;
    for (int y = 90; y < 154; ++y)
        for (int x = 90; x < 154; ++x)
            if (asItIs[y * 640 + x] != byFactor[y * 640 + x] && differing++ == 0)
                ADD_FAILURE() << "first differing pixel (" << x << ", " << y << "): " << std::hex
                              << asItIs[y * 640 + x] << " against " << byFactor[y * 640 + x];
    EXPECT_EQ(differing, 0);
    // The sprite blended at all: a half-clear texel shows both.
    const std::uint32_t half = asItIs[(100 + 8) * 640 + 100 + 8];
    EXPECT_NE(half, texels[8 * size + 8] | 0xFF000000u);
    EXPECT_NE(half, pattern(64, 64)[18 * 64 + 18]);
    spriteQuad->Release();
    sprite->Release();
    groundQuad->Release();
    ground->Release();
}

// The engine's stage setups have their programs ready from the device's
// start, yet each is made only when first drawn, without the shader
// compiler coming back (a run draws only some of them).
TEST_F(DrawingLayer, TheEnginesStageSetupsAreMadeWhenFirstDrawnWithoutTheCompiler) {
    GLDevice* gl = static_cast<GLDevice*>(device);
    // Translucent texels and vertices: a draw of full alpha needs no alpha test.
    IDirect3DTexture8* texture = makeTexture(4, 4, std::vector<std::uint32_t>(16, 0xC0806040u));
    IDirect3DVertexBuffer8* vb = makeQuad(300, 300, 4, 4, 0xC000FF00u);
    constexpr DWORD TEX = D3DTA_TEXTURE, DIFFUSE = D3DTA_DIFFUSE, FACTOR = D3DTA_TFACTOR;
    constexpr DWORD MODULATE = D3DTOP_MODULATE, ARG1 = D3DTOP_SELECTARG1;
    const struct Setup {
        bool bTexture;
        DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        DWORD alphaRef;   // tested with "greater"; 0 under source-alpha blending is no test
        bool bOwnProgram; // false: drawn by the program of a setup before it
    } setups[] = {
        {true, MODULATE, TEX, DIFFUSE, MODULATE, TEX, DIFFUSE, 0, true},
        {true, ARG1, TEX, 0, ARG1, TEX, 0, 0, true},
        {true, ARG1, TEX, 0, ARG1, TEX, 0, 0x80, true},
        {true, ARG1, TEX, 0, MODULATE, TEX, DIFFUSE, 0, true},
        {true, MODULATE, TEX, DIFFUSE, ARG1, TEX, 0, 0, true},
        // Drawn texel for pixel, the texture alone is the copies' program;
        // by the factor, in either channel or both, it shares one program.
        {true, ARG1, TEX, 0, MODULATE, TEX, FACTOR, 0, true},
        {true, MODULATE, TEX, FACTOR, ARG1, TEX, 0, 0, false},
        {true, MODULATE, TEX, FACTOR, MODULATE, TEX, FACTOR, 0, false},
        {false, MODULATE, TEX, DIFFUSE, MODULATE, TEX, DIFFUSE, 0, true},
        {false, MODULATE, TEX, DIFFUSE, MODULATE, TEX, DIFFUSE, 0x80, true},
    };
    const std::size_t programs =
        std::count_if(std::begin(setups), std::end(setups), [](const Setup& s) { return s.bOwnProgram; });
    EXPECT_EQ(gl->programCount(), 0u);
    testing::internal::CaptureStderr();
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t made = 0;
        for (const Setup& s : setups) {
            SCOPED_TRACE(&s - setups);
            made += s.bOwnProgram ? 1 : 0;
            device->SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, s.colorArg1);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, s.colorArg2);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, s.alphaArg1);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, s.alphaArg2);
            device->SetRenderState(D3DRS_ALPHAREF, s.alphaRef);
            drawQuad(vb, s.bTexture ? texture : nullptr);
            grab();
            EXPECT_EQ(gl->programCount(), pass == 0 ? made : programs);
        }
    }
    std::string remarks = testing::internal::GetCapturedStderr();
    EXPECT_EQ(remarks.find("shader compiler"), std::string::npos) << remarks;
    vb->Release();
    texture->Release();
}

// A window of the back buffer's size is drawn into straight; any other size
// draws off screen and scales. Each change of size must leave a target that
// the next frame really draws into.
TEST_F(DrawingLayer, FramesBeforeDuringAndAfterAScaledWindowReadBackWhole) {
    GLDevice* gl = static_cast<GLDevice*>(device);
    IDirect3DVertexBuffer8* vb = makeQuad(300, 200, 40, 30, 0xFF20C040u);
    struct Step {
        int width, height;
        bool bIntoWindow;
        DWORD clear;
    } steps[] = {{640, 480, true, 0xFF102030u},
                 {800, 600, false, 0xFF405060u},
                 {640, 480, true, 0xFF708090u},
                 {720, 540, false, 0xFFA0B0C0u}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.width);
        SetWindowPos(window, nullptr, 0, 0, s.width, s.height, SWP_NOMOVE);
        for (int i = 0; i < 3; ++i) {
            pumpWindowEvents();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        ASSERT_EQ(gl->drawsIntoWindow(), s.bIntoWindow);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, s.clear, 1.0f, 0);
        drawQuad(vb, nullptr);
        std::vector<std::uint32_t> p = grab();
        EXPECT_EQ(p[215 * 640 + 320], 0xFF20C040u) << "inside the quad";
        EXPECT_EQ(p[10 * 640 + 10], s.clear) << "the cleared rest";
        EXPECT_EQ(p[479 * 640 + 639], s.clear) << "the last pixel";
    }
    vb->Release();
}

TEST_F(DrawingLayer, FontDrawsTextInPixelsAndLeavesTheStatesAsFound) {
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 12;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontIndirect(device, &lf, &font), D3D_OK);
    D3DMATRIX before;
    device->GetTransform(D3DTS_PROJECTION, &before);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    RECT r{20, 30, 0, 0};
    int height = font->DrawTextA("W&W", -1, &r, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE, 0xFFFFFFFFu);
    EXPECT_GE(height, 10);
    EXPECT_LE(height, 16);
    std::vector<std::uint32_t> p = grab();
    int lit = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (p[y * 640 + x] & 0xFFFFFF) {
                bool bInBox = x >= 20 && x < 70 && y >= 30 && y < 30 + height;
                (bInBox ? lit : outside)++;
            }
    EXPECT_GT(lit, 20) << "three glyphs drawn, the ampersand as itself";
    EXPECT_EQ(outside, 0);
    D3DMATRIX after;
    device->GetTransform(D3DTS_PROJECTION, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    DWORD blend = TRUE;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, static_cast<DWORD>(FALSE));
    font->Release();
}

// The debug font's description: the system's face, regular, 12 pixels.
const LOGFONT twelvePixels = [] {
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 12;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    return lf;
}();

// The font finds its face when it is made and renders the glyphs only at its
// first draw: that draw, and the height it returns, must be those of every
// later one, whether the first text has glyphs to draw or none.
TEST_F(DrawingLayer, FontFirstDrawShowsWhatLaterDrawsShow) {
    for (bool bBlankFirst : {false, true}) {
        SCOPED_TRACE(bBlankFirst ? "a blank line first" : "text first");
        ID3DXFont* font = nullptr;
        ASSERT_EQ(D3DXCreateFontIndirect(device, &twelvePixels, &font), D3D_OK);
        int blankHeight[2], textHeight[2];
        std::vector<std::uint32_t> frames[2];
        for (int i = 0; i < 2; ++i) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            RECT blank{0, 0, 0, 0}, r{20, 30, 0, 0};
            const char* text = "First \xC4\xE9 W&W\nsecond line";
            if (bBlankFirst)
                blankHeight[i] = font->DrawTextA("\n", -1, &blank, DT_NOPREFIX | DT_NOCLIP, 0xFFFFFFFFu);
            textHeight[i] = font->DrawTextA(text, -1, &r, DT_NOPREFIX | DT_NOCLIP, 0xFFFFFFFFu);
            if (!bBlankFirst)
                blankHeight[i] = font->DrawTextA("\n", -1, &blank, DT_NOPREFIX | DT_NOCLIP, 0xFFFFFFFFu);
            frames[i] = grab();
        }
        EXPECT_GT(blankHeight[0], 0);
        EXPECT_EQ(blankHeight[0], blankHeight[1]);
        EXPECT_EQ(textHeight[0], textHeight[1]);
        EXPECT_EQ(textHeight[0], blankHeight[0]) << "two lines each";
        int lit = 0;
        for (std::uint32_t p : frames[0])
            lit += (p & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 40);
        EXPECT_TRUE(frames[0] == frames[1]);
        font->Release();
    }
}

// A face that cannot be found fails when the font is made, as the program
// starts; one that goes away after that leaves a font that draws nothing.
TEST_F(DrawingLayer, FontFindsItsFaceWhenMadeAndDrawsNothingWhenItIsGoneLater) {
    const std::filesystem::path& installed = testsupport::INSTALLED_MONOSPACE_FACE;
    ASSERT_TRUE(std::filesystem::exists(installed));
    struct Case {
        const char* name;
        bool bInstalled;     // the face lies in the configuration's folder
        bool bRemovedBefore; // and is removed after the font was made, before its first draw
        HRESULT created;
        bool bDraws;
    };
    const Case cases[] = {
        {"no face", false, false, D3DERR_NOTAVAILABLE, false},
        {"one face", true, false, D3D_OK, true},
        {"face removed before the first draw", true, true, D3D_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchFontConfig config(testsupport::scratchFolder(
            std::string("font-") + (c.bInstalled ? "1" : "0") + (c.bRemovedBefore ? "r" : "")));
        std::filesystem::path face = config.faces / installed.filename();
        if (c.bInstalled)
            std::filesystem::copy_file(installed, face);
        ID3DXFont* font = nullptr;
        ASSERT_EQ(D3DXCreateFontIndirect(device, &twelvePixels, &font), c.created);
        if (FAILED(c.created))
            continue;
        if (c.bRemovedBefore)
            std::filesystem::remove(face);
        for (int frame = 0; frame < 2; ++frame) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            RECT r{20, 30, 0, 0};
            int height = font->DrawTextA("W&W", -1, &r, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE, 0xFFFFFFFFu);
            int lit = 0;
            for (std::uint32_t p : grab())
                lit += (p & 0xFFFFFF) != 0;
            EXPECT_EQ(lit > 0, c.bDraws);
            EXPECT_EQ(height > 0, c.bDraws);
        }
        font->Release();
    }
}

} // namespace
