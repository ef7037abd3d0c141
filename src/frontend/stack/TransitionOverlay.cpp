#include "frontend/stack/TransitionOverlay.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/VertexBuffer.h"
#include "engine/media/graphics/QelGraphics.h"
#include "frontend/global/Global.h"

namespace {

// A full change of value takes 1 / SPEED seconds.
constexpr float SPEED = 0.5f;
// The band of the soft edge, in world units.
constexpr float EDGE = 128.0f;
constexpr float TURN = 2.3561945f; // 135 degrees
constexpr UColor BLACK{0xff000000u};
constexpr UColor CLEAR{0x00000000u};

void setQuad(VertexBuffer& buffer, const float (&xy)[4][2], const UColor (&colours)[4]) {
    for (int i = 0; i < 4; ++i)
        buffer.pVertexData[i].set(xy[i][0], xy[i][1], 0, colours[i], 0, 0);
    buffer.upload();
}

} // namespace

TransitionOverlay::TransitionOverlay() { bSkipVisibility = true; }

TransitionOverlay::~TransitionOverlay() = default;

void TransitionOverlay::tick(double, double dt) {
    float step = SPEED * static_cast<float>(dt);
    if (value < target)
        value = value + step < target ? value + step : target;
    else if (value > target)
        value = value - step > target ? value - step : target;
}

void TransitionOverlay::render() {
    if (value == 0)
        return;
    QelGraphics* g = qel->pQelGraphics;
    float width = g ? static_cast<float>(g->logicalWidth) : 640.0f;
    float s = 0.7f * width;

    VertexBuffer square(4);
    setQuad(square, {{s, s}, {s, -s}, {-s, s}, {-s, -s}}, {BLACK, BLACK, BLACK, BLACK});
    VertexBuffer edge(4);
    setQuad(edge, {{s + EDGE, s}, {s + EDGE, -s}, {s, s}, {s, -s}}, {CLEAR, CLEAR, BLACK, BLACK});

    rotation = {0, 0, TURN};
    position = {2 * s * (1 - value), -2 * s * (1 - value), 0};
    updateVisuals();
    // No skin: this sets the world transform and draws nothing.
    Renderable::render();

    IDirect3DDevice8* device = g ? g->dxDevice : nullptr;
    // With the texture-factor colour path an untextured draw takes its colour
    // from the factor, which holds only the first vertex's colour: the
    // gradient of the edge would be lost. The vertex colours are used here.
    bool bRoute = device && g->bTFACTORSupport && !g->bCaptureAlpha;
    if (bRoute) {
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    if (device)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    square.draw(nullptr, PRIMITIVE_TRIANGLESTRIP, 0, -1);
    if (device)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (global && global->gameData.detailLevel > 0)
        edge.draw(nullptr, PRIMITIVE_TRIANGLESTRIP, 0, -1);
    if (bRoute) {
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
}
