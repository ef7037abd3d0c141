/*
 * Draws a bar and a fill quad over it whose texture rectangle follows the progress. The
 * constructor gives the fill its own quad and then calls setProgress, which cuts that quad and
 * refreshes the transforms; render copies the bar's colour to the fill and draws both.
 */
#include "frontend/global/ProgressBar.h"

#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/drawing/Texture.h"

#include <algorithm>

namespace {

// The fill frame's quad (the bar's frames come from a texture that is never
// tiled, so every frame is a Quad).
const Quad* fillSource(const Texture* texture, std::int32_t frame) {
    if (!texture || frame < 0 || frame >= static_cast<std::int32_t>(texture->skins.size()))
        return nullptr;
    // A skin that is not a Quad gives null, which the callers handle like a missing frame.
    return dynamic_cast<const Quad*>(texture->skins[static_cast<std::size_t>(frame)]);
}

} // namespace

ProgressBar::ProgressBar(std::int32_t frame, Texture* texture, std::int32_t fillFrameIndex)
    : pTexture(texture), fillFrame(fillFrameIndex) {
    if (frame >= 0 && texture && frame < static_cast<std::int32_t>(texture->skins.size())) {
        Skin* skin = texture->skins[static_cast<std::size_t>(frame)];
        if (pSkin != skin) {
            pSkin = skin;
            Renderable::updateVisuals();
        }
    }
    bSkipVisibility = true;
    fill.bSkipVisibility = true;

    auto* quad = new Quad();
    quad->pTexture = texture;
    quad->setSizeFromTexture();
    quad->origin = {-quad->width / 2, 0, 0};
    fill.pSkin = quad;
    fill.bOwnsSkin = 1;
    const Quad* source = fillSource(texture, fillFrame);
    float w = source ? source->width : 0.0f;
    // Uses the uncut frame's width and is set once: a frame 200 wide puts the fill at x = -100
    // whatever the progress.
    fill.setPosition(-w / 2, 0, 0);
    setProgress(0);
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setProgress(float p) {
    progress = std::clamp(p, 0.0f, 1.0f);
    // The cast relies on the Quad the constructor put here; fill must not be given another kind of
    // skin.
    auto* quad = static_cast<Quad*>(fill.pSkin);
    if (const Quad* source = fillSource(pTexture, fillFrame)) {
        quad->uvRect = source->uvRect;
        // Worked out from the source frame each time, so cuts do not add up: u1 0.2, u2 0.6 and
        // progress 0.5 give u2 0.4.
        quad->uvRect.u2 = source->uvRect.u1 + (source->uvRect.u2 - source->uvRect.u1) * progress;
    }
    quad->setSizeFromTexture();
    quad->origin = {-quad->width / 2, 0, 0};
    updateVisuals();
}

void ProgressBar::render() {
    if (bHidden)
        return;
    Renderable::render();
    fill.color = color;
    fill.render();
}

void ProgressBar::updateVisuals() {
    Renderable::updateVisuals();
    fill.setPostXform(xform);
}
