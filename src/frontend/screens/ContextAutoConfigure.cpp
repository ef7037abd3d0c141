#include "frontend/screens/ContextAutoConfigure.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"

#include <cmath>
#include <memory>

QEL_REGISTER_CLASS(ContextAutoConfigure, Context, nullptr)

namespace {

constexpr const char* SECTION = "ContextAutoConfigure";
constexpr const char* RENDER = "ContextAutoConfigure::renderContents";
constexpr UColor BLACK{0xff000000u};
// The probe grid: GRID x GRID copies SPACING pixels apart, shifted by
// (index - CENTRE) / STEPS of a pixel.
constexpr int GRID = 33;
constexpr int CENTRE = 16;
constexpr float STEPS = 16.0f;
constexpr int SPACING = 6;
constexpr int GRID_HALF = 96;
// A copy's probe texel lies this far right of and below its top-left corner.
constexpr int PROBE = 3;
// A brightest probe below this was not found at all.
constexpr float MIN_INTENSITY = 8.0f;
constexpr D3DXVECTOR3 FAILED_OFFSET{-0.5f, 0.5f, -0.0f};

QelGraphics* graphics() { return qel->pQelGraphics; }

Skin* frame(int index) {
    auto* texture = static_cast<Texture*>(qel->pResourceManager->find("autoConfigure", true));
    return texture->skins.at(static_cast<std::size_t>(index));
}

void clearTarget() {
    if (IDirect3DDevice8* device = graphics()->dxDevice)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, BLACK, 1.0f, 0);
}

void setStage(D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (IDirect3DDevice8* device = graphics()->dxDevice)
        device->SetTextureStageState(0, type, value);
}

// The back buffer, or null after logging the warning.
std::unique_ptr<MemoryImageFile> grab() {
    bool bOk = false;
    std::unique_ptr<MemoryImageFile> image(graphics()->grabBackBuffer(&bOk));
    if (bOk)
        return image;
    logEvent(RENDER, "WARNING: could not get backbuffer. Aborting...");
    return nullptr;
}

// The pixel of the image under the world point (x, y) at depth 0, one unit a
// pixel across. Vertically the projection keeps a 4:3 view, so on a back
// buffer of another shape a unit is taller or shorter than a pixel; sampling
// where the point projects keeps the test on its copies. Outside the image:
// transparent black.
UColor pixelAt(const MemoryImageFile& image, float x, float y) {
    double columnScale = 1.0;
    double rowScale = static_cast<double>(image.height) / (static_cast<double>(image.width) * graphics()->aspect);
    auto column = static_cast<long>(std::lround(image.width / 2 + x * columnScale));
    auto row = static_cast<long>(std::lround(image.height / 2 - y * rowScale));
    if (column < 0 || row < 0 || column >= image.width || row >= image.height)
        return UColor(0u);
    return image.pImageData[row * image.width + column];
}

const char* yesNo(bool b) { return b ? "true" : "false"; }

} // namespace

ContextAutoConfigure::ContextAutoConfigure() {
    bAutoConfigure = qel->pConfig->getBool(SECTION, "bAutoConfigure", true);
    bPauseAutoConfigure = qel->pConfig->getBool(SECTION, "bPauseAutoConfigure", false);
    bDeleteWhenPopped = true;
    if (!bPauseAutoConfigure) {
        bShowPointer = false;
        bEscapeCloses = false;
    }
    // One world unit to one screen pixel.
    float width = graphics() ? static_cast<float>(graphics()->screenWidth) : 640.0f;
    pCamera->position = {0, 0, -width / 2};
}

ContextAutoConfigure::~ContextAutoConfigure() = default;

void ContextAutoConfigure::renderContents() {
    if (!bAutoConfigure) {
        bFinished = true;
        return;
    }
    if (++framesDrawn < 3)
        return;
    QelGraphics* g = graphics();
    clearTarget();
    D3DXVECTOR3& alignment = g->texelAlignment;
    if (alignment.x != 0 || alignment.y != 0 || alignment.z != 0) {
        // The camera takes the zero offset on the next tick; test then.
        logEvent(RENDER, "Zeroing texel alignment.");
        alignment = {0, 0, 0};
        return;
    }
    if (!testTexelAlignment() || !testTextureFactor() || !testBrokenAlpha()) {
        bFinished = true;
        return;
    }
    if (!bPauseAutoConfigure) {
        g->clear(BLACK);
        bFinished = true;
    }
}

bool ContextAutoConfigure::testTexelAlignment() {
    QelGraphics* g = graphics();
    g->bTFACTORSupport = false;
    logEvent(RENDER, "Testing texel alignment...");
    setStage(D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    setStage(D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Skin* probe = frame(0);
    for (int a = 0; a < GRID; ++a)
        for (int b = 0; b < GRID; ++b)
            Skin::drawAt(probe, static_cast<float>(-GRID_HALF + SPACING * a) + static_cast<float>(a - CENTRE) / STEPS,
                         static_cast<float>(GRID_HALF - SPACING * b) + static_cast<float>(b - CENTRE) / STEPS, 0,
                         UColor(0xffffffffu));

    bestIntensity = 0;
    std::unique_ptr<MemoryImageFile> image = grab();
    if (!image) {
        bestOffset = FAILED_OFFSET;
        return false;
    }
    for (int i = 0; i < GRID; ++i)
        for (int j = 0; j < GRID; ++j) {
            UColor pixel = pixelAt(*image, static_cast<float>(-GRID_HALF + SPACING * i + PROBE),
                                   static_cast<float>(GRID_HALF - SPACING * j - PROBE));
            float intensity = static_cast<float>((pixel.red() + pixel.green() + pixel.blue()) / 3.0);
            if (intensity > bestIntensity) {
                bestIntensity = intensity;
                bestOffset = {static_cast<float>(i - CENTRE) / STEPS, static_cast<float>(j - CENTRE) / STEPS, 0};
            }
        }
    if (bestIntensity < MIN_INTENSITY) {
        logEvent(RENDER, "WARNING: could not autodetect intensity. Aborting...");
        bestOffset = FAILED_OFFSET;
        return false;
    }
    return true;
}

bool ContextAutoConfigure::testTextureFactor() {
    QelGraphics* g = graphics();
    logEvent(RENDER, "Testing TFACTOR...");
    clearTarget();
    // Drawing now copies each vertex colour into the texture factor.
    g->bTFACTORSupport = true;
    setStage(D3DTSS_COLORARG2, D3DTA_TFACTOR);
    setStage(D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    Skin* solid = frame(1);
    Skin::drawAt(solid, 0, -10, 0, UColor(0x10ffffffu));
    Skin::drawAt(solid, 0, -20, 0, UColor(0xff101010u));
    std::unique_ptr<MemoryImageFile> image = grab();
    if (!image) {
        // Unverified is unsupported.
        g->bTFACTORSupport = false;
        return false;
    }
    UColor a = pixelAt(*image, 0, -10);
    UColor b = pixelAt(*image, 0, -20);
    g->bTFACTORSupport = a.red() < 128 && b.red() < 128;
    return true;
}

bool ContextAutoConfigure::testBrokenAlpha() {
    QelGraphics* g = graphics();
    logEvent(RENDER, "Testing broken alpha...");
    g->setGlobalRenderState();
    Skin::drawAt(frame(1), 0, 0, 0, UColor(0xffffffffu));
    Skin::drawAt(frame(3), 0, 0, 0, UColor(0x10ffffffu));
    std::unique_ptr<MemoryImageFile> image = grab();
    if (!image)
        return false;
    UColor c = pixelAt(*image, 0, 0);
    g->bBrokenAlphaOp = c.red() < c.blue();
    return true;
}

void ContextAutoConfigure::onExit(bool bPopped) {
    QelGraphics* g = graphics();
    // Switched off, nothing was measured: the stored alignment, which the
    // graphics service writes back at shutdown, stays as the user set it.
    if (bPopped && bAutoConfigure) {
        g->texelAlignment = {-bestOffset.x, -bestOffset.y, -bestOffset.z};
        const char* where = "ContextAutoConfigure::onExit";
        logEvent(where, format("Best intensity is %f, found at texel adjustment (%f,%f).",
                               static_cast<double>(bestIntensity), static_cast<double>(g->texelAlignment.x),
                               static_cast<double>(g->texelAlignment.y)));
        logEvent(where, format("bBrokenAlphaOp: %s", yesNo(g->bBrokenAlphaOp)));
        logEvent(where, format("bTFACTORSupport: %s", yesNo(g->bTFACTORSupport)));
    }
    g->setGlobalRenderState();
}
