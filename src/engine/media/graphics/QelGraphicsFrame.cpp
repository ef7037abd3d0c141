// The fixed drawing set-up and the operations around a frame: render state,
// clearing, presenting, the world transform, back-buffer copies and screenshots.
#include "engine/media/graphics/QelGraphics.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"
#include "platform/d3d8/D3DX8.h"

#include "engine/core/engine/Context.h"
#include "engine/media/images/MemoryImageFile.h"

#include <algorithm>
#include <cstring>

namespace {

// The file name without its folder: only the name decides the image format,
// so a folder called "x.tga" does not turn a BMP shot into a TGA one.
std::string fileNameOf(const std::string& path) {
    // Both separators count and the last one wins: "a.tga\b/c.bmp" gives "c.bmp". A path that ends
    // in a separator gives an empty name, which matches no image type.
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Vertices must be laid out in this order: three floats of position, a 32-bit colour, two floats
// of texture coordinates, 24 bytes in total.
constexpr DWORD QEL_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

} // namespace

void QelGraphics::setGlobalRenderState() {
    if (!dxDevice)
        return;
    D3DXMATRIX projection;
    // The view is 2 wide and 2 * aspect high at depth 1. With aspect 0.75 it is 2 x 1.5 there and
    // 640 x 480 at depth 320, where one unit equals one logical pixel.
    D3DXMatrixPerspectiveLH(&projection, 2.0f, 2.0f * aspect, 1.0f, 1048576.0f);
    dxDevice->SetTransform(D3DTS_PROJECTION, &projection);

    dxDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    dxDevice->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    dxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dxDevice->SetRenderState(D3DRS_ALPHAREF, 0);
    dxDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // With the reference at 0, only pixels of alpha 0 are dropped; alpha 1 out of 255 still gets
    // blended.
    dxDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Both windings are drawn, so a quad mirrored by a negative scale does not vanish.
    dxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    DWORD secondArg = bTFACTORSupport ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
    if (bCaptureAlpha) {
        // The coverage pass draws everything in opaque white, so the colour's
        // second argument is the (white) texture factor whatever the device
        // supports; the vertex colour would tint the coverage.
        dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dxDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        dxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    } else {
        dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, secondArg);
    }
    dxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Alpha keeps its normal inputs in the coverage pass too. White blended over black by that
    // alpha is what leaves the coverage readable in the colour channels.
    dxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, secondArg);
    dxDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    dxDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    DWORD filter = bBilinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    dxDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    dxDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    dxDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, filter);

    DWORD passes = 0;
    // The result is only logged; a failed validation leaves the states above in force.
    HRESULT hr = dxDevice->ValidateDevice(&passes);
    logEvent("QelGraphics::setGlobalRenderState",
             format("Device validation: %s (%s, %d passes required).", SUCCEEDED(hr) ? "PASSED" : "FAILED",
                    ErrorManager::hresultString(hr).c_str(), static_cast<int>(passes)));

    // Passing a vertex format code instead of a shader handle selects the fixed-function pipeline,
    // which the transforms and stage states above depend on.
    dxDevice->SetVertexShader(QEL_FVF);
}

// Only the colour target is cleared; depth 1.0 and stencil 0 are ignored without their flags.
void QelGraphics::clear(UColor colour) {
    if (dxDevice)
        dxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

// A lost device shows up here only as a log line; the reset belongs to restorePresentation.
void QelGraphics::flip() {
    if (!dxDevice)
        return;
    HRESULT hr = dxDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr))
        logEvent("QelGraphics::flip",
                 format("Present failed with code %s.", ErrorManager::hresultString(hr).c_str()));
}

void QelGraphics::resetWorldTransform() {
    if (!dxDevice)
        return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    dxDevice->SetTransform(D3DTS_WORLD, &identity);
}

// The flag starts false and turns true only after the last row is copied, so each early return
// reports failure by itself. The caller deletes the image in either case.
MemoryImageFile* QelGraphics::grabBackBuffer(bool* pOk) {
    if (pOk)
        *pOk = false;
    // A blank image is all transparent black, so a copy that fails leaves no
    // stale memory in it.
    MemoryImageFile* image = new MemoryImageFile(screenWidth, screenHeight);
    if (!dxDevice)
        return image;
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(dxDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return image;
    IDirect3DSurface8* surface = nullptr;
    // The back buffer may not be lockable and may have another format, so it is copied through a
    // lockable system-memory surface of 32 bits per pixel.
    if (FAILED(dxDevice->CreateImageSurface(static_cast<UINT>(screenWidth), static_cast<UINT>(screenHeight),
                                            D3DFMT_A8R8G8B8, &surface))) {
        backBuffer->Release();
        return image;
    }
    HRESULT hr = D3DXLoadSurfaceFromSurface(surface, nullptr, nullptr, backBuffer, nullptr, nullptr,
                                            D3DX_FILTER_NONE, 0);
    // Released before the result is looked at, so success and failure both drop the reference; one
    // left open would make a later device reset fail.
    backBuffer->Release();
    D3DLOCKED_RECT locked;
    if (FAILED(hr) || FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        surface->Release();
        return image;
    }
    std::size_t rowBytes = static_cast<std::size_t>(screenWidth) * 4;
    // Rows are copied one by one because Pitch may exceed the row size: 640 pixels need 2560
    // bytes, but the surface may pad them.
    for (int y = 0; y < screenHeight; ++y)
        std::memcpy(reinterpret_cast<BYTE*>(image->pImageData) + static_cast<std::size_t>(y) * rowBytes,
                    static_cast<const BYTE*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch, rowBytes);
    surface->UnlockRect();
    surface->Release();
    if (pOk)
        *pOk = true;
    return image;
}

void QelGraphics::saveScreenshot(const std::string& path, Context* root) {
    if (!dxD3D || !dxDevice)
        return;
    std::string name = fileNameOf(path);
    enum { NONE, TGA, BMP, JPG } kind = NONE;
    // The test is case-sensitive, matches anywhere in the name and takes the first hit:
    // "shot.tga.bmp" is written as TGA, ".TGA" is not recognised.
    if (name.find(".tga") != std::string::npos)
        kind = TGA;
    else if (name.find(".bmp") != std::string::npos)
        kind = BMP;
    else if (name.find(".jpg") != std::string::npos)
        kind = JPG;
    if (kind == NONE)
        return;
    bool bOk = false;
    MemoryImageFile* image = grabBackBuffer(&bOk);
    if (bOk) {
        switch (kind) {
        case TGA:
            // Must follow the grab, since this pass draws over the back buffer.
            captureAlpha(image, root);
            image->saveTGA(path);
            break;
        case BMP:
            image->saveBMP(path);
            break;
        default:
            image->saveJPG(path, 60);
            break;
        }
    }
    delete image;
}

void QelGraphics::captureAlpha(MemoryImageFile* image, Context* root) {
    // setGlobalRenderState reads this flag, so it is set before the first call and cleared before
    // the second, which brings back normal drawing.
    bCaptureAlpha = true;
    setGlobalRenderState();
    dxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    dxDevice->BeginScene();
    if (root)
        root->renderFrame();
    dxDevice->EndScene();
    bCaptureAlpha = false;
    setGlobalRenderState();

    MemoryImageFile* alpha = grabBackBuffer(nullptr);
    int count = std::min(image->width * image->height, alpha->width * alpha->height);
    BYTE* pixels = reinterpret_cast<BYTE*>(image->pImageData);
    const BYTE* coverage = reinterpret_cast<const BYTE*>(alpha->pImageData);
    for (int i = 0; i < count; ++i) {
        // Bytes lie in the order blue, green, red, alpha, so offset 2 is red; the coverage is
        // grey, and one channel is enough.
        BYTE a = coverage[i * 4 + 2];
        BYTE* p = pixels + i * 4;
        p[3] = a;
        // Undoes the darkening from blending over black by dividing the colour by its alpha: 64 at
        // alpha 128 becomes 127, and 200 is capped at 255. Alpha 0 would divide by zero and 255
        // needs no change.
        if (a > 0 && a < 255) {
            float f = static_cast<float>(a) / 255.0f;
            float g = 1.0f / f;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<BYTE>(std::min(static_cast<float>(p[c]) * g, 255.0f));
        }
    }
    delete alpha;
}
