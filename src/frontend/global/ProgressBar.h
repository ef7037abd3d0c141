#pragma once
// A horizontal progress bar: the bar frame of a texture with a fill frame of
// the same texture drawn over it, cut on the right so that it grows from a
// fixed left edge as the progress runs from 0 to 1. The fill is an embedded
// renderable that owns its quad and follows the bar's transform. The texture
// is not owned and must outlive the bar. Main thread only.
#include "engine/media/drawing/Renderable.h"

#include <cstdint>

class Texture;

class ProgressBar : public Renderable {
public:
    // A frame below 0 leaves the bar without a skin of its own.
    ProgressBar(std::int32_t frame, Texture* texture, std::int32_t fillFrame);
    ~ProgressBar() override;

    // Clamped to 0..1.
    void setProgress(float p);
    // The bar, then the fill in the bar's colour; nothing while bHidden.
    void render() override;
    // The bar's own visuals, then its transform handed to the fill.
    void updateVisuals() override;

    Texture* pTexture = nullptr; // not owned
    std::int32_t fillFrame = 0;
    float progress = 0;
    Renderable fill;
};
