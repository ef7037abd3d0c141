/*
 * Draws the menu pointer at the current screen's pointer position, with pressFactor choosing the
 * frame between released and pressed.
 */
#include "frontend/stack/MousePointer.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/input/QelInput.h"

#include <algorithm>

namespace {

// A full press or release takes 1 / PRESS_RATE seconds.
constexpr float PRESS_RATE = 8.0f;

} // namespace

MousePointer::MousePointer() {
    pTexture = static_cast<Texture*>(qel->pResourceManager->find("mousePointer", true));
    // The texture must have at least one skin, both here and for the clamp in tick.
    pSkin = pTexture->skins[0];
    updateVisuals();
}

MousePointer::~MousePointer() = default;

void MousePointer::tick(double, double dt) {
    D3DXVECTOR3 pointer{0, 0, 0};
    if (auto* screen = static_cast<Context*>(qel->pCurrentContext))
        pointer = screen->pointerWorld;

    QelInput* input = qel->pQelInput;
    bool bHeld = input && (input->isMouseButtonDown(0) || input->isMouseButtonDown(1));
    float change = PRESS_RATE * static_cast<float>(dt);
    // Moves from the present value, so a button released halfway plays back from the frame it had
    // reached.
    pressFactor = std::clamp(pressFactor + (bHeld ? change : -change), 0.0f, 1.0f);

    int frames = static_cast<int>(pTexture->skins.size());
    // Truncated, so the last frame appears only at a factor of exactly 1: with 5 frames, 0.5 gives
    // frame 2 and 0.99 gives frame 3.
    int frame = static_cast<int>(static_cast<float>(frames - 1) * pressFactor);
    pSkin = pTexture->skins[static_cast<std::size_t>(std::clamp(frame, 0, frames - 1))];
    setPosition(pointer.x, pointer.y, 0);
}
