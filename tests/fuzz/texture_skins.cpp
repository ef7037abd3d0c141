// A texture's side file (its "Skin n" sections) over arbitrary bytes, as the
// game uses it: the skins cut from an image of a given size, then those
// skins taken as a font's glyph table, text measured with it and the accented
// letters composed. Input: image width - 1, image height - 1, the font's first
// symbol (0: where the previous texture ended), then the side file, whose
// bytes are also the measured text. A skin outside the image, a table past
// the last symbol or a missing accent is fatal (accepted here).
#include "FatalRefusal.h"
#include "ScratchFolder.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/FileManager.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "platform/d3d8/D3D8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Textures and vertex buffers in ordinary memory: enough of a device for a
// texture and its skins to be made, described and released. Drawing is never
// asked for. Each object has one reference at birth; the last Release
// deletes it.
template <class Interface> class Counted : public Interface {
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ULONG references = 1;
};

class MemoryTexture : public Counted<IDirect3DTexture8> {
public:
    MemoryTexture(UINT w, UINT h) : width(w), height(h) {}
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
        if (level != 0 || !desc)
            return D3DERR_INVALIDCALL;
        *desc = D3DSURFACE_DESC{};
        desc->Format = D3DFMT_A8R8G8B8;
        desc->Width = width;
        desc->Height = height;
        return D3D_OK;
    }
    HRESULT GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return D3DERR_NOTAVAILABLE; }
    HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT UnlockRect(UINT) override { return D3DERR_NOTAVAILABLE; }

private:
    UINT width, height;
};

class MemoryVertexBuffer : public Counted<IDirect3DVertexBuffer8> {
public:
    explicit MemoryVertexBuffer(UINT length) : bytes(length) {}
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
        if (!data || offset > bytes.size() || size > bytes.size() - offset)
            return D3DERR_INVALIDCALL;
        *data = bytes.data() + offset;
        return D3D_OK;
    }
    HRESULT Unlock() override { return D3D_OK; }

private:
    std::vector<BYTE> bytes;
};

class MemoryDevice : public IDirect3DDevice8 {
public:
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    UINT GetAvailableTextureMem() override { return 1u << 30; }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        *caps = D3DCAPS8{};
        caps->MaxTextureWidth = caps->MaxTextureHeight = 2048;
        return D3D_OK;
    }
    HRESULT CreateTexture(UINT w, UINT h, UINT, DWORD, D3DFORMAT, D3DPOOL,
                          IDirect3DTexture8** texture) override {
        *texture = new MemoryTexture(w, h);
        return D3D_OK;
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    void SetGammaRamp(DWORD, const D3DGAMMARAMP*) override {}
    HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** buffer) override {
        *buffer = new MemoryVertexBuffer(length);
        return D3D_OK;
    }
    HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT BeginScene() override { return D3DERR_NOTAVAILABLE; }
    HRESULT EndScene() override { return D3DERR_NOTAVAILABLE; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT ValidateDevice(DWORD*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT SetVertexShader(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3DERR_NOTAVAILABLE; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3DERR_NOTAVAILABLE; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
};

// The graphics service without a window, drawing into memory.
class MemoryGraphics : public QelGraphics {
public:
    MemoryGraphics() : QelGraphics(NoDevice{}) { dxDevice = new MemoryDevice(); }
};

std::string sideFile;

void checkSkins(const Texture& texture) {
    for (const Skin* skin : texture.skins) {
        const auto* quad = dynamic_cast<const Quad*>(skin);
        if (!quad)
            __builtin_trap();
        const PixelRect& r = quad->pixelRect;
        if (r.left < 0 || r.top < 0 || r.right > texture.imageWidth || r.bottom > texture.imageHeight ||
            r.left >= r.right || r.top >= r.bottom)
            __builtin_trap(); // a glyph would show texels of another one
    }
}

void useAsFont(Texture& texture, std::uint16_t firstSymbol, const std::string& text) {
    FontQuad font;
    endsFatally([&] {
        font.addSourceTexture(&texture, firstSymbol);
        const int length = static_cast<int>(text.size());
        const TextExtent whole = font.measureText(text, nullptr);
        int maxWidth = whole.width / 2;
        const TextExtent part = font.measureText(text, &maxWidth);
        if (whole.width < 0 || whole.height < 0 || whole.height > font.lineHeight ||
            part.width > whole.width || maxWidth < 0 || maxWidth > length)
            __builtin_trap();
        font.measureRichText(text);
        font.setupCharacterSet();
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sideFile = scratchFolder() + "/fuzz.png.ini";
    auto* engine = new Qel(QelWithoutServices{});
    engine->pConfig = new MemoryIniFile("");
    engine->pFileManager = new FileManager(false, false);
    engine->pQelGraphics = new MemoryGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 16384)
        return 0;
    const int width = data[0] + 1;
    const int height = data[1] + 1;
    const std::uint16_t firstSymbol = data[2] == 0 ? 0xFFFF : data[2];
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    FILE* f = std::fopen(sideFile.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);

    Texture texture(width, height);
    // The image's own skin gives way to the side file's, as when a texture
    // is loaded from a file that has one.
    for (Skin* skin : texture.skins)
        skin->destroy();
    texture.skins.clear();
    if (endsFatally([&] { texture.loadSkins(sideFile); }))
        return 0;
    checkSkins(texture);
    useAsFont(texture, firstSymbol, text);
    return 0;
}
